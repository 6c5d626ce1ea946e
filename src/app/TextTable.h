#pragma once

#include "MessageSink.h"

#include <QHash>
#include <QString>

#include <memory>

// The texts the user sees, by number, and the resource root they were read from: the program's
// own (":/kv") or where a language pack is mounted. A table never changes once it is made, so a
// session, the jobs it runs on other threads and its dialogs share one without a lock.
class TextTable {
public:
    // The program's own (Japanese) texts and boxes, read once from the compiled-in resources.
    static std::shared_ptr<const TextTable> BuiltIn();
    // The texts of root + "/strings.tsv"; none when it cannot be read. The table holds on to
    // `resources` (what keeps the root mounted) for as long as it lives.
    static std::shared_ptr<const TextTable> ReadFrom(const QString& root, std::shared_ptr<const void> resources = {});

    // A number without a text gives an empty text: what a pack lacks is missing, not taken from
    // the program's own.
    QString Text(int number) const { return m_texts.value(number); }
    // The icon and buttons this table gives a message number; false for one without.
    bool Box(int number, MessageStyle* style) const;

    // The language of the texts as a locale name: "ja" for the program's own; other texts say
    // theirs in a language.txt beside them ("en"), and those that do not are taken to be in the
    // user's language, for which their pack was installed.
    QString Language() const;

    const QString& Root() const { return m_root; }
    // A resource under the same root as the texts (the pack's images and menus, say).
    QString ResourcePath(const QString& relative) const;

private:
    TextTable() = default;
    static std::shared_ptr<TextTable> Read(const QString& root, std::shared_ptr<const void> resources);

    bool m_builtIn = false;
    QString m_root;
    QHash<int, QString> m_texts;
    QHash<int, MessageStyle> m_boxes;
    std::shared_ptr<const void> m_resources;
};
