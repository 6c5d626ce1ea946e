#pragma once

#include "TextTable.h"

#include <QLocale>
#include <QString>

#include <memory>

// A language pack ("LangRC_trial.rcc", a binary resource file whose texts, images and version sit
// under "/kvlang"), registered with Qt's resources while the object lives, under a root of its
// own: two packs, or the same one twice, never see each other's files. Its texts stay readable
// as long as anyone holds them, after the pack itself is gone.
class LanguagePack {
public:
    // The pack in folder, or null when there is none or it is not a resource file: then the
    // program's own (Japanese) texts are used and nothing is shown.
    static std::unique_ptr<LanguagePack> OpenIn(const QString& folder);
    // The pack for a user's language: one beside the program is always taken; without one, the
    // English pack in the "en" folder is, unless the language is Japanese.
    static std::unique_ptr<LanguagePack> ChooseFor(const QString& programFolder, const QLocale& locale);

    ~LanguagePack();
    LanguagePack(const LanguagePack&) = delete;
    LanguagePack& operator=(const LanguagePack&) = delete;

    // The pack file's full path.
    const QString& Path() const { return m_path; }
    // The pack's texts; their root is where the pack's "/kvlang" is mounted.
    const std::shared_ptr<const TextTable>& Texts() const { return m_texts; }
    // Its version as four numbers "a.b.c.d" (from its version.txt), or empty without a readable one.
    QString Version() const;

private:
    class Mount;
    LanguagePack(QString path, std::shared_ptr<const Mount> mount);

    QString m_path;
    std::shared_ptr<const Mount> m_mount;
    std::shared_ptr<const TextTable> m_texts;
};
