#pragma once

#include "app/AppSettings.h"
#include "app/LanguagePack.h"
#include "app/Messenger.h"
#include "AppState.h"
#include "StripPosition.h"
#include "conversion/OfficeEngineFactory.h"
#include "conversion/OfficeWarmUp.h"
#include "conversion/ResidentRenderWorker.h"
#include "document/Presentation.h"

#include <QString>
#include <QStringList>

#include <memory>

// Everything one run of the program works on: the presentation being edited, the program's
// state, where the user is in the thumbnail strip, the user's settings, the working folder and the paths that tie the presentation to the
// disk. Built once in main before any window and freed after it; the window and every job get it
// passed in, and a test builds one of its own.
//
// The GUI thread owns it. A job's worker reads and changes it only while the progress dialog
// keeps the window modal, so the two never touch it at the same time.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Presentation& Document() { return m_presentation; }
    const Presentation& Document() const { return m_presentation; }

    // The state and the strip move only through PresentationController's use cases.
    AppState State() const { return m_state; }
    const StripPosition& Strip() const { return m_strip; }

    // Where the run's messages go and the caption of their boxes: the window's boxes, kvpx's
    // lines or a test's script; until the program sets its own they are printed to stderr.
    // They always speak the session's texts.
    const Messenger& Messages() const { return m_messages; }
    void SetMessages(const Messenger& messages) { m_messages = messages.Speaking(m_texts); }   // before any job runs

    // The texts the run shows: the language pack's once the session took one, otherwise the
    // program's own. Shared with whatever holds them (a job, a dialog), unchanged for good.
    const TextTable& Texts() const { return *m_texts; }
    const std::shared_ptr<const TextTable>& SharedTexts() const { return m_texts; }
    QString Text(int number) const { return m_texts->Text(number); }
    // Takes the pack the run speaks (null: back to the program's own texts). Before any job
    // runs and before the window is made, as the texts of both are taken when they start.
    void UseLanguagePack(std::unique_ptr<LanguagePack> pack);
    // A session made for part of another's work (a deck of kvpx make, say) speaks the other's
    // texts; the pack stays the other's.
    void ShareTextsOf(const Session& other);
    // The pack in use, or null.
    const LanguagePack* Pack() const { return m_pack.get(); }
    // The language of the texts in use as a locale name: "ja" for the program's own.
    QString LanguageOfTexts() const;   // see TextTable::Language

    AppSettings& Settings() { return m_settings; }
    const AppSettings& Settings() const { return m_settings; }

    // The folder's path without a trailing '/', or empty before it was created.
    const QString& WorkingFolder() const { return m_workingFolder; }
    void SetWorkingFolder(const QString& folder) { m_workingFolder = folder; }

    QString PresentationPath;         // the .plf the presentation belongs to; empty when none
    QString PresentationFolder;       // the folder it is stored in, without a trailing "/"
    // The folders the three file selections remember within one run.
    QString LastPresentationFolder;
    QString LastImageFolder;
    QString LastPowerPointFolder;
    bool PowerPointAvailable = false;   // set by the start-up check of the office
    // The base name of the working .plf the journal wrote last (see PresentationJournal).
    QString JournalName;

    // The office engine for a conversion or the start-up check: the installed maker's, else the
    // office suite of this machine, on the session's render worker. Set the maker before any
    // worker runs.
    std::unique_ptr<OfficeEngine> MakeOfficeEngine() const;
    void SetOfficeEngineMaker(OfficeEngineMaker maker);
    // The office made ready in the background for the session's first conversion (see
    // OfficeWarmUp); a conversion waits for it, and it ends with the session at the latest.
    OfficeWarmUp& WarmUp() { return m_warmUp; }

private:
    friend class PresentationController;
    // A test puts a session in the state its case starts from without the use cases before it.
    friend struct TestSessionState;
    void SetState(AppState state) { m_state = state; }   // GUI thread only
    void SetStrip(StripPosition strip) { m_strip = strip; }

    Presentation m_presentation;
    AppState m_state = AppState::Starting;
    StripPosition m_strip;
    AppSettings m_settings;
    std::unique_ptr<LanguagePack> m_pack;
    std::shared_ptr<const TextTable> m_texts = TextTable::BuiltIn();
    Messenger m_messages;
    QString m_workingFolder;
    OfficeEngineMaker m_officeEngineMaker;
    // The office's render worker the session's conversions share (started on first use, or by
    // the warm-up), ended with the session.
    std::shared_ptr<ResidentRenderWorker> m_resident;
    OfficeWarmUp m_warmUp;   // last: ended before anything it may use
};
