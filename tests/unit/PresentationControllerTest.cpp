/*
 * Drives a PresentationController without a window and compares three things with what is
 * expected: the events a view hears, the questions the user gets, and the working folder left
 * behind. Recorder plays both observer and user, answers from its fields and runs jobs inside the
 * call, so events land in one list in a fixed order. The rows of commands_data() give a starting
 * state, a command and its outcome; commands() builds that state, runs the command and ends in
 * VerifyJournal(). The remaining tests cover the strip arithmetic, journal writes during long
 * jobs, and the offer of a presentation left by a killed session.
 */
#include "ImageFixtures.h"
#include "ScriptedOfficeEngine.h"
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "TestSessionState.h"
#include "app/MessageFormat.h"
#include "app/MessageNumbers.h"
#include "app/Messages.h"
#include "app/TextTable.h"
#include "app/TextPaths.h"
#include "document/PresentationFile.h"
#include "session/PresentationController.h"
#include "session/PresentationJournal.h"
#include "session/PresentationObserver.h"
#include "session/PresentationUser.h"
#include "session/Session.h"
#include "session/SlideShowChoice.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Events as the rows spell them.
QStringList Heard(std::initializer_list<const char*> events)
{
    QStringList list;
    for (const char* event : events)
        list << QString::fromUtf8(event);
    return list;
}

// The messages shown, by number; a question asked by its text (172, 227) about name too, as its
// negative when asked in another box than its own (Yes/No/Cancel, OK/Cancel).
QList<int> Told(const TestMessageSink& sink, const QString& name)
{
    QList<int> told;
    for (const TestMessageSink::Shown& shown : sink.shown()) {
        // Stands unless the text matches one of the two questions below. For a Modified Talk.plf,
        // the text of 172 in a Yes/No/Cancel box gives 172; in any other box it gives -172, which
        // no row expects, so a wrong set of buttons fails the row.
        int number = shown.helpContext;
        for (int question : {Msg::SaveChanges, Msg::EmptyNotSaved}) {
            const MessageStyle box =
                question == Msg::SaveChanges ? MessageStyles::WarningYesNoCancel : MessageStyles::WarningOkCancel;
            // Compares the whole formatted text, so the question counts only when it names this
            // presentation; a question about another name keeps its help context.
            if (shown.text == FormatMessageText(TextTable::BuiltIn()->Text(question), {name}))
                number = shown.style == box ? question : -question;
        }
        told << number;
    }
    return told;
}

// A strip as the rows spell it: the selected image, and the first one shown.
QString StripText(StripPosition strip)
{
    return QStringLiteral("%1 from %2").arg(strip.selected).arg(strip.firstVisible);
}

// Has no default case, so a compiler that checks enum switches can point out a state added later.
// A value outside the list gives an empty name, which matches no row.
QString StateName(AppState state)
{
    switch (state) {
    case AppState::Starting: return QStringLiteral("Starting");
    case AppState::Initialising: return QStringLiteral("Initialising");
    case AppState::Empty: return QStringLiteral("Empty");
    case AppState::Saved: return QStringLiteral("Saved");
    case AppState::Unsaved: return QStringLiteral("Unsaved");
    case AppState::Converting: return QStringLiteral("Converting");
    case AppState::Modified: return QStringLiteral("Modified");
    case AppState::AddingImages: return QStringLiteral("AddingImages");
    case AppState::Saving: return QStringLiteral("Saving");
    case AppState::SavingAs: return QStringLiteral("SavingAs");
    }
    return QString();
}

// Writes down what a view hears, and what the user is asked, in one list in order.
class Recorder final : public PresentationObserver, public PresentationUser {
public:
    // Shared by both interfaces, so the order between a view event and a question is checked too:
    // "name? deck.plf" has to come before "state SavingAs".
    QStringList heard;
    // Goes up on each busy start and down on each end; commands() expects 0 afterwards, on the
    // paths where a job fails or a question is cancelled as well.
    int busy = 0;
    // The default is why saving deck.plf under a new name ends in "title Talk.plf".
    QString saveName = QStringLiteral("Talk");   // empty: the user declines the name dialog
    QString destination;
    bool jobsFail = false;   // every job ends as a failed one would, without running
    // Copied into the report when a job starts, so it has to be set before the command that runs
    // the job.
    std::function<void()> onStep;   // after each step a job reports
    // Called from SlidesMade(), after the event is in the list.
    std::function<void()> onSlides;   // when slides are shown while a deck converts
    // The presentation jobs must leave alone: a job runs off the thread that owns it and hands
    // back what it made, which the controller puts in once the job has ended.
    const Presentation* document = nullptr;
    // Set by RunJob() and never cleared by it, so one bad job is still seen when commands() looks
    // at the end.
    bool jobChangedThePresentation = false;

    void StateChanged(AppState state) override { heard << QStringLiteral("state ") + StateName(state); }
    // Keeps the file name alone, since the temporary folder differs on each run. An empty path
    // leaves "title " with nothing after it, as the rows for a cleared window expect.
    void TitleChanged(const QString& path) override { heard << QStringLiteral("title ") + QFileInfo(path).fileName(); }
    void CounterChanged() override { heard << QStringLiteral("counter"); }
    void ImagesReplaced(StripPosition strip) override { heard << QStringLiteral("replaced ") + StripText(strip); }
    void ImagesChanged(StripPosition strip) override { heard << QStringLiteral("changed ") + StripText(strip); }
    void StripChanged(StripPosition strip) override { heard << QStringLiteral("strip ") + StripText(strip); }
    void ImagesCleared() override { heard << QStringLiteral("cleared"); }
    void SlidesMade(const QStringList& names) override
    {
        // Notes how many slides are named, not their names: two names give "slides 2".
        heard << QStringLiteral("slides %1").arg(names.size());
        if (onSlides)
            onSlides();
    }
    void FocusOnImages() override { heard << QStringLiteral("focus"); }
    // Left out of the event list, so the rows need not spell out busy changes.
    void BusyChanged(bool on) override { busy += on ? 1 : -1; }
    void CloseRequested() override { heard << QStringLiteral("close"); }

    // Calls the job directly and returns when it has returned, where a window could run it
    // elsewhere and wait. The "job" entry is written first, ahead of anything the job causes. With
    // jobsFail set the job function is never called, so the controller sees a failure that
    // produced nothing.
    bool RunJob(AppState mode, const JobFunction& job, const ItemsReady& ready) override
    {
        heard << QStringLiteral("job ") + StateName(mode);
        if (jobsFail)
            return false;
        JobReport report;
        // The controller's own callback is passed on untouched; only the step callback belongs to
        // the test.
        report.ready = ready;
        report.step = onStep;
        const WorkerStatusFlag status(WorkerStatus::Running);
        // A copy of the entries to compare with after the job. A Recorder without a document, like
        // the one used for the killed session, skips the comparison.
        const QList<ImageEntry> before = document ? document->Entries() : QList<ImageEntry>();
        const bool ok = job(report, status);
        if (document && document->Entries() != before)
            jobChangedThePresentation = true;
        return ok;
    }
    bool AskSaveName(const QString& proposed, QString* name) override
    {
        heard << QStringLiteral("name? ") + proposed;
        *name = saveName;
        // Declining still writes the empty name; the returned false is what tells the controller
        // to stop.
        return !saveName.isEmpty();
    }
    // Agrees each time and leaves no event, so a save under a new name shows just the name
    // question in the list.
    bool ChooseDestination(QString* folder) override
    {
        *folder = destination;
        return true;
    }
    // Agrees to no replacement; init() therefore gives each row an empty destination folder to
    // save into.
    bool MayReplace() override { return false; }
};

} // namespace

// The use cases without a window: each command from each state, the state it leaves, and what a
// view is told to show, in order.
class PresentationControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each data row, not just around each function, so no
    // row sees the files or session of another.
    void init();
    void cleanup();
    // Qt Test pairs a slot ending in _data with the test of the same name and runs the test once
    // per row of its table.
    void commands_data();
    void commands();
    void firstVisibleShowing_data();
    void firstVisibleShowing();
    void slidesShowWhileTheDeckConverts();
    void additionIsJournaledImageByImage_data();
    void additionIsJournaledImageByImage();
    void leftPresentationOffered_data();
    void leftPresentationOffered();

private:
    // Kept out of the slots, because Qt Test would run a private slot as a test of its own. A
    // failed check returns from this helper alone, which is why the callers call it last.
    void VerifyJournal();
    // Three images in stored/Talk, as the save of an opened presentation finds them.
    QString StoredPresentation();
    // Writes a JPEG beside the working folder, not in it, and returns its path.
    QString Photo(const QString& name);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_working;
    std::unique_ptr<Session> m_session;
    Recorder m_recorder;
    // What the next scripted engine answers when it opens a deck.
    OfficeStatus m_office = OfficeStatus::Ok;
};

void PresentationControllerTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_working = m_dir->filePath(QStringLiteral("working"));
    QVERIFY(QDir().mkpath(m_working));
    m_session = std::make_unique<Session>();
    m_session->SetWorkingFolder(m_working);
    m_session->PowerPointAvailable = true;
    m_office = OfficeStatus::Ok;
    // The lambda holds this and reads m_office when an engine is made, not when the maker is set.
    // That lets commands() choose a failure after init() has run.
    m_session->SetOfficeEngineMaker([this] {
        auto engine = std::make_unique<ScriptedOfficeEngine>();
        engine->openStatus = m_office;
        return engine;
    });
    // A fresh Recorder drops the hooks, flags and events of the row before. The document pointer
    // and destination are set after this line, since the assignment would wipe them, and the
    // pointer has to name the new session's document.
    m_recorder = Recorder();
    m_recorder.document = &m_session->Document();
    m_recorder.destination = m_dir->filePath(QStringLiteral("stick"));
    QVERIFY(QDir().mkpath(m_recorder.destination));
}

void PresentationControllerTest::cleanup()
{
    // The session goes before the folder it works in is deleted, the reverse of the order in
    // init().
    m_session.reset();
    m_dir.reset();
}

// Can run twice in one row: "open" from Saved calls it for the starting state and again for the
// file to open. Both calls write the same paths, so the second yields the same presentation.
QString PresentationControllerTest::StoredPresentation()
{
    const QString folder = m_dir->filePath(QStringLiteral("stored/Talk"));
    QDir().mkpath(folder);
    Presentation stored;
    ImageFixtures::FillPresentation(stored, folder, 3, QSize(64, 48));
    WritePresentationFile(stored, folder, QStringLiteral("Talk"), Messenger());
    return folder + QStringLiteral("/Talk.plf");
}

QString PresentationControllerTest::Photo(const QString& name)
{
    // These files lie outside the working folder, as a user's own pictures would.
    const QString path = m_dir->filePath(name);
    ImageFixtures::WriteFile(path, ImageFixtures::JpegBytes(QSize(96, 64), Qt::darkCyan, name));
    return path;
}

// Each row streams its values in the order of the columns, and their types have to match the
// columns exactly. The heard column starts at the command itself, because commands() empties the
// list once the starting state is built.
void PresentationControllerTest::commands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<AppState>("state");
    QTest::addColumn<int>("count");       // images shown before, named img-001.jpg onward
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("firstVisible");
    QTest::addColumn<QList<int>>("answers");   // to the messages, in order
    QTest::addColumn<AppState>("after");
    QTest::addColumn<int>("countAfter");
    QTest::addColumn<QStringList>("heard");
    QTest::addColumn<QList<int>>("messages");

    using S = AppState;
    // A named list of the right type; a bare empty brace could not be streamed into the column.
    const QList<int> none;
    // The two events that close an edit, in this order. Rows put the "changed" event in front of
    // them.
    const auto edited = [](const char* state) {
        return QStringList{QStringLiteral("counter"), QStringLiteral("state ") + QLatin1String(state)};
    };
    // The title of a presentation made of images in the empty window.
    const QString newTitle = QStringLiteral("title ") + TextTable::BuiltIn()->Text(Msg::NewPresentationName) + QStringLiteral(".plf");
    // The four events of a presentation leaving the window. Opening or dropping another one has to
    // send them before the first event of the new one.
    const QStringList emptied{QStringLiteral("cleared"), QStringLiteral("state Empty"), QStringLiteral("counter"),
                              QStringLiteral("title ")};

    // With image 1 of 0 to 2 gone, the old image 2 moves into place 1 and is selected there.
    QTest::newRow("delete in the middle: Saved becomes Modified")
        << "delete" << S::Saved << 3 << 1 << 0 << none << S::Modified << 2
        << (Heard({"changed 1 from 0"}) + edited("Modified")) << none;
    // Two images remain, so index 2 no longer exists and the selection falls back to 1.
    QTest::newRow("delete the last: its predecessor is selected")
        << "delete" << S::Saved << 3 << 2 << 0 << none << S::Modified << 2
        << (Heard({"changed 1 from 0"}) + edited("Modified")) << none;
    // Seven images remain and index 6 is the last. Three fit in view, so the view can start no
    // later than 7 - 3 = 4.
    QTest::newRow("delete far along: the view follows to the last three")
        << "delete" << S::Saved << 8 << 6 << 4 << none << S::Modified << 7
        << (Heard({"changed 6 from 4"}) + edited("Modified")) << none;
    // The view at 0 shows 0 to 2, so the selected 4 is out of sight. Of the 8 left, the last three
    // start at 5; 4 is before that, so it can stand first.
    QTest::newRow("delete in the middle of a long row: the view shows it first")
        << "delete" << S::Saved << 9 << 4 << 0 << none << S::Modified << 8
        << (Heard({"changed 4 from 4"}) + edited("Modified")) << none;
    // Nothing is removed, the count stays 3, and yet the edit is reported and Saved becomes
    // Modified.
    QTest::newRow("delete without a selection still moves the state")
        << "delete" << S::Saved << 3 << -1 << 0 << none << S::Modified << 3
        << (Heard({"changed -1 from 0"}) + edited("Modified")) << none;
    // An empty presentation is not the empty window: the state stays Unsaved, with -1 for no
    // selection.
    QTest::newRow("delete the only image of an unsaved presentation")
        << "delete" << S::Unsaved << 1 << 0 << 0 << none << S::Unsaved << 0
        << (Heard({"changed -1 from 0"}) + edited("Unsaved")) << none;
    QTest::newRow("delete in the empty window does nothing")
        << "delete" << S::Empty << 0 << -1 << 0 << none << S::Empty << 0 << QStringList() << none;
    QTest::newRow("move later")
        << "later" << S::Saved << 3 << 0 << 0 << none << S::Modified << 3
        << (Heard({"changed 1 from 0"}) + edited("Modified")) << none;
    // From 1 the view shows 1 to 3. The image lands on 4, so the view has to start at 2 to show
    // it.
    QTest::newRow("move later from the third shown: the view follows")
        << "later" << S::Modified << 5 << 3 << 1 << none << S::Modified << 5
        << (Heard({"changed 4 from 2"}) + edited("Modified")) << none;
    QTest::newRow("move the first earlier is refused, the state stays")
        << "earlier" << S::Saved << 3 << 0 << 0 << none << S::Saved << 3 << QStringList() << none;
    QTest::newRow("move earlier the first shown at 1: the view goes back")
        << "earlier" << S::Unsaved << 5 << 1 << 1 << none << S::Unsaved << 5
        << (Heard({"changed 0 from 0"}) + edited("Unsaved")) << none;
    // The target is the final index: image 0 ends at 3. The view from 1 already shows 1 to 3 and
    // does not move.
    QTest::newRow("drag the first to the end: the view stays")
        << "drag 0 3" << S::Saved << 4 << 0 << 1 << none << S::Modified << 4
        << (Heard({"changed 3 from 1"}) + edited("Modified")) << none;
    // The images are back in their first order, but the state still ends as Modified, not Saved.
    QTest::newRow("undo after an edit")
        << "edit, undo" << S::Saved << 3 << 0 << 0 << none << S::Modified << 3
        << (Heard({"changed 0 from 0"}) + edited("Modified")) << none;
    QTest::newRow("undo with nothing to undo does nothing")
        << "undo" << S::Saved << 3 << 0 << 0 << none << S::Saved << 3 << QStringList() << none;
    QTest::newRow("clear Saved: no question")
        << "clear" << S::Saved << 3 << 0 << 0 << none << S::Empty << 0 << emptied << none;
    QTest::newRow("clear Modified, Cancel: nothing changes")
        << "clear" << S::Modified << 3 << 0 << 0 << QList<int>{IDCANCEL} << S::Modified << 3 << QStringList()
        << QList<int>{172};
    QTest::newRow("clear Modified, No")
        << "clear" << S::Modified << 3 << 0 << 0 << QList<int>{IDNO} << S::Empty << 0 << emptied << QList<int>{172};
    // With no images there is nothing to save, so another question is asked, in an OK/Cancel box.
    QTest::newRow("clear an unsaved presentation without images, OK")
        << "clear" << S::Unsaved << 0 << -1 << 0 << QList<int>{IDOK} << S::Empty << 0 << emptied << QList<int>{227};
    QTest::newRow("clear in the empty window does nothing")
        << "clear" << S::Empty << 0 << -1 << 0 << none << S::Empty << 0 << QStringList() << none;
    // The save runs to its end, including the Saved state and the title, before the window is
    // emptied.
    QTest::newRow("clear Modified, Yes: saved over itself first")
        << "clear" << S::Modified << 3 << 0 << 0 << QList<int>{IDYES} << S::Empty << 0
        << (Heard({"state Saving", "job Saving", "state Saved", "counter", "title Talk.plf"}) + emptied) << QList<int>{172};
    QTest::newRow("save Saved does nothing")
        << "save" << S::Saved << 3 << 0 << 0 << none << S::Saved << 3 << QStringList() << none;
    QTest::newRow("save Modified over itself")
        << "save" << S::Modified << 3 << 0 << 0 << none << S::Saved << 3
        << Heard({"state Saving", "job Saving", "state Saved", "counter", "title Talk.plf"}) << none;
    // The name proposed is the file name of the presentation's path; the title then carries the
    // name the user gave.
    QTest::newRow("save Unsaved is save as")
        << "save" << S::Unsaved << 3 << 0 << 0 << none << S::Saved << 3
        << Heard({"name? deck.plf", "state SavingAs", "job SavingAs", "state Saved", "counter",
                       "title Talk.plf", "focus"})
        << none;
    QTest::newRow("save as declined: nothing changes")
        << "save as, declined" << S::Unsaved << 3 << 0 << 0 << none << S::Unsaved << 3
        << Heard({"name? deck.plf", "focus"}) << none;
    // The count goes from 2 to the 3 images of the stored presentation, so the old images cannot
    // have stayed.
    QTest::newRow("open from Saved: the old one goes first")
        << "open" << S::Saved << 2 << 0 << 0 << none << S::Saved << 3
        << (emptied + Heard({"title Talk.plf", "replaced 0 from 0", "counter", "state Saved"})) << none;
    QTest::newRow("open an unreadable file: the empty window")
        << "open unreadable" << S::Empty << 0 << -1 << 0 << none << S::Empty << 0 << QStringList() << QList<int>{187};
    QTest::newRow("open from Modified, Cancel: nothing changes")
        << "open" << S::Modified << 2 << 0 << 0 << QList<int>{IDCANCEL} << S::Modified << 2 << QStringList()
        << QList<int>{172};
    // No "slides" event is expected here, as the scripted engine is not told to deliver a first
    // part; slidesShowWhileTheDeckConverts() covers that case.
    QTest::newRow("convert")
        << "convert" << S::Empty << 0 << -1 << 0 << none << S::Unsaved << 3
        << Heard({"state Converting", "job Converting", "title deck.plf", "replaced 0 from 0", "state Unsaved",
                  "counter"})
        << none;
    // A deck the user chose that cannot be read is the deck's fault: its message asks for another
    // file, and the empty window takes it. The office failing to start is the program's.
    QTest::newRow("convert, the deck cannot be read: back to the empty window")
        << "convert refused" << S::Empty << 0 << -1 << 0 << none << S::Empty << 0
        << Heard({"state Converting", "job Converting", "state Empty"}) << QList<int>{188};
    QTest::newRow("convert, the office cannot start: the program ends")
        << "convert, no office" << S::Empty << 0 << -1 << 0 << none << S::Empty << 0
        << Heard({"state Converting", "job Converting", "close"}) << QList<int>{117};
    // The strip is reported as replaced, not changed, since there was none before. The last image
    // added is selected: index 1 of two.
    QTest::newRow("add images to the empty window: a new presentation")
        << "add" << S::Empty << 0 << -1 << 0 << none << S::Unsaved << 2
        << (Heard({"state AddingImages", "job AddingImages"}) + QStringList{newTitle}
            + Heard({"replaced 1 from 0", "state Unsaved", "counter"}))
        << none;
    // The new images take places 1 and 2 behind the selected 0. The last of them, 2, is selected
    // and already in view from 0.
    QTest::newRow("add images after the selected one")
        << "add" << S::Saved << 3 << 0 << 0 << none << S::Modified << 5
        << Heard({"state AddingImages", "job AddingImages", "changed 2 from 0", "state Modified", "counter"})
        << none;
    // The new images take places 2 and 3 and push the old image 2 to 4. Index 3 is selected; with
    // five images the view can start no later than 2, and from there it shows 2 to 4.
    QTest::newRow("add images before the selected one (Ctrl)")
        << "add, Ctrl" << S::Unsaved << 3 << 2 << 0 << none << S::Unsaved << 5
        << Heard({"state AddingImages", "job AddingImages", "changed 3 from 2", "state Unsaved", "counter"})
        << none;
    // The state returns to what it was before the job, and the strip is reported with its old
    // selection and view.
    QTest::newRow("add images, the job fails: the presentation shown stays")
        << "add, failing" << S::Saved << 3 << 1 << 0 << none << S::Saved << 3
        << Heard({"state AddingImages", "job AddingImages", "state Saved", "changed 1 from 0", "counter"}) << none;
    // With no earlier presentation to go back to, the controller asks the window to close.
    QTest::newRow("add images to the empty window, the job fails: the program ends")
        << "add, failing" << S::Empty << 0 << -1 << 0 << none << S::Empty << 0
        << Heard({"state AddingImages", "job AddingImages", "close"}) << none;
    // A photo is dropped along with the stored file. The photo starts no job and leaves no image:
    // the window shows the 3 stored ones.
    QTest::newRow("drop a stored presentation on a saved one")
        << "drop stored" << S::Saved << 2 << 0 << 0 << none << S::Saved << 3
        << (emptied + Heard({"title Talk.plf", "replaced 0 from 0", "counter", "state Saved", "focus"}))
        << none;
    QTest::newRow("drop photos on the empty window")
        << "drop photos" << S::Empty << 0 << -1 << 0 << none << S::Unsaved << 2
        << (Heard({"state AddingImages", "job AddingImages"}) + QStringList{newTitle}
            + Heard({"replaced 1 from 0", "state Unsaved", "counter", "focus"}))
        << none;
    // What the user does to the strip comes to the controller as a request; the view then shows
    // what it keeps.
    QTest::newRow("a click on an image: the counter and the commands follow")
        << "click 2" << S::Saved << 3 << 0 << 0 << none << S::Saved << 3
        << Heard({"strip 2 from 0", "counter", "state Saved"}) << none;
    // An index of -1 is accepted as no selection, unlike an index past the end.
    QTest::newRow("the selection cleared: kept for the next command, nothing redrawn")
        << "click -1, delete" << S::Saved << 3 << 1 << 0 << none << S::Modified << 3
        << (Heard({"changed -1 from 0"}) + edited("Modified")) << none;
    QTest::newRow("a click past the end is not taken")
        << "click 3" << S::Saved << 3 << 1 << 0 << none << S::Saved << 3 << QStringList() << none;
    // From 2 the view shows 2 to 4. The image moves from 4 to 5, so the view goes on to 3.
    QTest::newRow("scrolled by the user: the next move starts from there")
        << "scroll 2, later" << S::Saved << 6 << 4 << 0 << none << S::Modified << 6
        << (Heard({"changed 5 from 3"}) + edited("Modified")) << none;
    // The state changes without any event, so a view cannot learn of it from the observer.
    QTest::newRow("slide-show values changed: Saved becomes Modified, nobody told")
        << "settings" << S::Saved << 2 << 0 << 0 << none << S::Modified << 2 << QStringList() << none;
    QTest::newRow("slide-show values in the empty window are not taken")
        << "settings" << S::Empty << 0 << -1 << 0 << none << S::Empty << 0 << QStringList() << none;
}

// Builds the starting state by hand, without the controller, so a fault in opening or adding
// cannot spoil the rows about other commands.
void PresentationControllerTest::commands()
{
    QFETCH(QString, command);
    QFETCH(AppState, state);
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(int, firstVisible);
    QFETCH(QList<int>, answers);

    Presentation& document = m_session->Document();
    if (count > 0)
        ImageFixtures::FillPresentation(document, m_working, count, QSize(64, 48));
    TestSessionState::Put(*m_session, state);
    // An unsaved presentation has a path, which supplies its name, but no stored file: nothing is
    // written to decks/deck.plf here and PresentationFolder stays unset.
    if (state == AppState::Unsaved) {
        m_session->PresentationPath = m_dir->filePath(QStringLiteral("decks/deck.plf"));
    } else if (state != AppState::Empty) {
        // The stored file holds three images whatever the row's count is; the images shown are
        // those put into the document above.
        m_session->PresentationPath = StoredPresentation();
        m_session->PresentationFolder = FolderOfPath(m_session->PresentationPath);
    }
    // Taken before the command, because clearing or opening changes the title, while the question
    // names the presentation that is about to go.
    const QString name = QFileInfo(m_session->PresentationPath).fileName();
    // Rows in which nothing happens still end in VerifyJournal(), which wants a note and a working
    // .plf in every state but Empty.
    if (state != AppState::Empty)
        QVERIFY(RecordJournal(*m_session));
    // The same Recorder is passed twice, as the observer and as the user.
    PresentationController controller(*m_session, m_recorder, m_recorder);
    // Where the user is in the strip, as the view reports it.
    controller.ScrolledTo(firstVisible);
    controller.SelectImage(selected);
    // Checks that scrolling and selecting did not disturb each other before the command starts.
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    QCOMPARE(m_session->Strip(), (StripPosition{selected, firstVisible}));
    // Drops the events of the set-up above, so the list holds those of the command alone.
    m_recorder.heard.clear();
    TestMessageSink sink(*m_session);
    sink.ScriptAnswers(answers);

    if (command == QLatin1String("delete")) {
        controller.Delete();
    } else if (command == QLatin1String("later")) {
        controller.MoveSelected(1);
    } else if (command == QLatin1String("earlier")) {
        controller.MoveSelected(-1);
    } else if (command == QLatin1String("drag 0 3")) {
        controller.MoveTo(0, 3);
    } else if (command.startsWith(QLatin1String("click "))) {
        // For "click -1, delete" the part after the space is "-1,", and cutting at the comma
        // leaves -1. For "click 2" there is no comma and the part is used whole.
        controller.SelectImage(command.section(QLatin1Char(' '), 1, 1).section(QLatin1Char(','), 0, 0).toInt());
        if (command.endsWith(QLatin1String("delete")))
            controller.Delete();
    } else if (command == QLatin1String("scroll 2, later")) {
        controller.ScrolledTo(2);
        controller.MoveSelected(1);
    } else if (command == QLatin1String("settings")) {
        SlideShowChoice choice = ChoiceFor(document.Settings());
        // Turned over so that the choice is sure to differ from the current settings.
        choice.repeat = !choice.repeat;
        controller.ChangeSlideShow(choice);
        // With Repeat off at first, the choice asks for it on: a shown presentation has to take
        // it, and the empty window has to keep it off.
        QCOMPARE(document.Settings().Repeat != 0, state != AppState::Empty && choice.repeat);
    } else if (command == QLatin1String("edit, undo")) {
        // Edits the document directly, so the events heard are those of the undo alone.
        QVERIFY(document.Move(0, 1));
        controller.Undo();
        QCOMPARE(document.Entry(0).FileName, QStringLiteral("img-001.jpg"));
        // The one edit was the whole undo history, so nothing may remain after a single undo.
        QVERIFY(!document.CanUndo());
    } else if (command == QLatin1String("undo")) {
        controller.Undo();
    } else if (command == QLatin1String("clear")) {
        controller.Clear();
    } else if (command == QLatin1String("save")) {
        controller.Save();
    } else if (command == QLatin1String("save as, declined")) {
        m_recorder.saveName.clear();
        QCOMPARE(controller.SaveAs(), SaveOutcome::NotStored);
    } else if (command == QLatin1String("open")) {
        controller.OpenFile(StoredPresentation());
    } else if (command == QLatin1String("open unreadable")) {
        const QString bad = m_dir->filePath(QStringLiteral("bad.plf"));
        QVERIFY(ImageFixtures::WriteFile(bad, "not a presentation"));
        controller.OpenFile(bad);
    } else if (command.startsWith(QLatin1String("convert"))) {
        // Works although init() set the engine maker earlier: the maker looks at m_office when the
        // conversion asks for an engine.
        if (command.endsWith(QLatin1String("refused")))
            m_office = OfficeStatus::Refused;
        if (command.endsWith(QLatin1String("no office")))
            m_office = OfficeStatus::CannotStart;
        // The deck is never written to disk, as the scripted engine stands in for the office. The
        // call has to return true in the Ok case and false in both failing ones.
        QVERIFY(controller.ConvertDeck(m_dir->filePath(QStringLiteral("decks/deck.ppt")), false) == (m_office == OfficeStatus::Ok));
    } else if (command.startsWith(QLatin1String("add"))) {
        m_recorder.jobsFail = command.endsWith(QLatin1String("failing"));
        AddedImages added;
        const bool goesOn = controller.AddImages({Photo(QStringLiteral("a.jpg")), Photo(QStringLiteral("b.jpg"))},
                                                 command.endsWith(QLatin1String("Ctrl")), &added);
        // False is expected in one case alone, a failed job in the empty window, the same row that
        // hears "close". A failure with images shown returns true, since the program goes on.
        QCOMPARE(goesOn, !m_recorder.jobsFail || state != AppState::Empty);
        QCOMPARE(added.failed, m_recorder.jobsFail);
        // A failed addition must report no files, not the ones it was given.
        QCOMPARE(added.files.size(), m_recorder.jobsFail ? 0 : 2);
    } else if (command == QLatin1String("drop stored")) {
        controller.DropFiles({Photo(QStringLiteral("a.jpg")), StoredPresentation()}, false);
    } else if (command == QLatin1String("drop photos")) {
        controller.DropFiles({Photo(QStringLiteral("b.jpg")), Photo(QStringLiteral("a.jpg"))}, false);
    } else {
        QFAIL("no such command");
    }

    // QTEST compares with the named column of the current row and needs the same type on both
    // sides, hence the cast of the count on the next line.
    QTEST(m_session->State(), "after");
    QTEST(int(document.Count()), "countAfter");
    QTEST(m_recorder.heard, "heard");
    QTEST(Told(sink, name), "messages");
    QCOMPARE(m_recorder.busy, 0);
    QVERIFY(!m_recorder.jobChangedThePresentation);
    VerifyJournal();
}

// The working folder holds what is shown, so that a program killed now loses nothing: the
// working .plf with the images and settings in their order, and a note of the state.
void PresentationControllerTest::VerifyJournal()
{
    // Lists the working presentations on disk instead of trusting the note, so a leftover from an
    // earlier presentation shows up as a second name.
    const QStringList plfs = QDir(m_working).entryList({QStringLiteral("*.plf")}, QDir::Files);
    JournalNote note;
    const bool noted = ReadJournalNote(m_working, &note);
    const AppState state = m_session->State();
    if (state == AppState::Empty) {
        // In the empty window both the note and the working .plf have to be gone, or the next
        // start would find something to offer.
        QCOMPARE(plfs, QStringList());
        QVERIFY(!noted);
        return;
    }
    QVERIFY(noted);
    // Exactly one file, and the one the note names: a save from deck to Talk has to take deck.plf
    // away.
    QCOMPARE(plfs, QStringList{note.name + QStringLiteral(".plf")});
    QCOMPARE(note.name, QFileInfo(m_session->PresentationPath).completeBaseName());
    QCOMPARE(int(note.state), int(state));
    // An unsaved presentation has a path in the session, but the note leaves the stored path
    // empty, because there is no stored copy to compare with or save over.
    QCOMPARE(note.storedPath, state == AppState::Unsaved ? QString() : m_session->PresentationPath);
    // A note carries a storing path while a save is under way, as the "storing" case below writes
    // it; after a finished command it has to be empty.
    QVERIFY(note.storing.isEmpty());
    // Allows a minute either way for a slow run, while a note with no valid time or one in local
    // time taken for UTC would usually fall outside.
    QVERIFY(qAbs(note.changed.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    Presentation journal;
    QVERIFY(ReadPresentationRecord(JoinPath(m_working, plfs.first()), journal));
    // Compares the entries as a list, so a different order fails just as a missing image does.
    QCOMPARE(journal.Entries(), m_session->Document().Entries());
    QVERIFY(journal.Settings() == m_session->Document().Settings());
}

// Three images fit in the strip. Near the end the first one shown is count - 3, so for 10 images
// both 8 and 9 give 7. Position 1 is already visible from the start and gives 0, and with fewer
// than three images the result stays at 0 instead of going negative.
void PresentationControllerTest::firstVisibleShowing_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("first");
    QTest::newRow("10, 8: the last three") << 10 << 8 << 7;
    QTest::newRow("10, 9: the last three") << 10 << 9 << 7;
    QTest::newRow("10, 7: itself") << 10 << 7 << 7;
    QTest::newRow("10, 1: the start") << 10 << 1 << 0;
    QTest::newRow("10, 5: itself") << 10 << 5 << 5;
    QTest::newRow("10, none selected: the start") << 10 << -1 << 0;
    QTest::newRow("2, 1: the start") << 2 << 1 << 0;
    QTest::newRow("1, 0: the start") << 1 << 0 << 0;
}

// Where the strip goes to show the image an edit selected.
void PresentationControllerTest::firstVisibleShowing()
{
    QFETCH(int, count);
    QFETCH(int, position);
    QTEST(FirstVisibleShowing(count, position), "first");
}

// A conversion shows its slides while the office still makes later ones, through the observer.
void PresentationControllerTest::slidesShowWhileTheDeckConverts()
{
    // Takes the place of the maker from init(): four slides, of which the first two are delivered
    // ahead of the rest.
    m_session->SetOfficeEngineMaker([] {
        auto engine = std::make_unique<ScriptedOfficeEngine>();
        engine->slideCount = 4;
        engine->firstPartEnd = 2;
        return engine;
    });
    TestSessionState::Put(*m_session, AppState::Empty);
    // What the strip shows meanwhile is in the journal already, under the deck's name.
    QList<int> journaled;
    // Counts the journal's images at the moment the slides are reported. If the note or the .plf
    // cannot be read, or the note has another name, nothing is appended and the comparison below
    // fails. The hook refers to locals of this test; init() drops it with the old Recorder.
    m_recorder.onSlides = [&] {
        Presentation journal;
        JournalNote note;
        if (ReadJournalNote(m_working, &note) && note.name == QLatin1String("deck")
            && ReadPresentationRecord(m_working + QStringLiteral("/deck.plf"), journal))
            journaled.append(journal.Count());
    };
    PresentationController controller(*m_session, m_recorder, m_recorder);
    // The last argument marks the deck as dropped, which is why "focus" is the last event here and
    // absent from the convert row.
    QVERIFY(controller.ConvertDeck(m_dir->filePath(QStringLiteral("decks/deck.ppt")), true));
    QVERIFY(m_recorder.heard.contains(QStringLiteral("slides 2")));
    // One entry of 2 shows that the hook ran once and that both slides were in the journal by
    // then.
    QCOMPARE(journaled, QList<int>{2});
    QCOMPARE(m_recorder.heard.last(), QStringLiteral("focus"));
    QCOMPARE(m_session->State(), AppState::Unsaved);
    // A dropped deck waits as a working .plf under its own name.
    QVERIFY(QFileInfo::exists(m_working + QStringLiteral("/deck.plf")));
}

// The second column is the state the note has to carry while the job still runs: the one the
// addition leads to, not AddingImages.
void PresentationControllerTest::additionIsJournaledImageByImage_data()
{
    QTest::addColumn<AppState>("state");
    QTest::addColumn<AppState>("noted");
    QTest::newRow("into the empty window") << AppState::Empty << AppState::Unsaved;
    QTest::newRow("into a stored presentation") << AppState::Saved << AppState::Modified;
}

// Killed during a long addition, the program loses none of the images it had added: each is in
// the journal as soon as it is in the presentation.
void PresentationControllerTest::additionIsJournaledImageByImage()
{
    QFETCH(AppState, state);
    QFETCH(AppState, noted);
    int before = 0;
    if (state != AppState::Empty) {
        ImageFixtures::FillPresentation(m_session->Document(), m_working, 2, QSize(64, 48));
        m_session->PresentationPath = StoredPresentation();
        m_session->PresentationFolder = FolderOfPath(m_session->PresentationPath);
        before = 2;
    }
    TestSessionState::Put(*m_session, state);
    QList<int> journaled;
    // Reads the journal from disk after each step, as a restarted program would find it. The count
    // is appended before the checks, since a failed QCOMPARE leaves the lambda at once but not the
    // test.
    m_recorder.onStep = [&] {
        JournalNote note;
        Presentation journal;
        if (ReadJournalNote(m_working, &note)
            && ReadPresentationRecord(JoinPath(m_working, note.name + QStringLiteral(".plf")), journal)) {
            journaled.append(journal.Count());
            QCOMPARE(int(note.state), int(noted));
            // A new presentation has no stored path to note; one that was saved keeps its own, so
            // it can still be saved over itself after a restart.
            QCOMPARE(note.storedPath, noted == AppState::Modified ? m_session->PresentationPath : QString());
        }
    };
    PresentationController controller(*m_session, m_recorder, m_recorder);
    TestMessageSink sink(*m_session);
    QVERIFY(controller.AddImages({Photo(QStringLiteral("a.jpg")), Photo(QStringLiteral("b.jpg")), Photo(QStringLiteral("c.jpg"))},
                                 false));
    // One reading per image, each with one image more: 1, 2, 3 in the empty window and 3, 4, 5 on
    // top of the two already there.
    QCOMPARE(journaled, (QList<int>{before + 1, before + 2, before + 3}));
    VerifyJournal();
}

void PresentationControllerTest::leftPresentationOffered_data()
{
    QTest::addColumn<QString>("afterSave");
    QTest::addColumn<bool>("offered");
    QTest::newRow("saved, nothing changed since") << QStringLiteral("nothing") << false;
    // The journal knows it was saved: no offer though the stick is no longer there.
    QTest::newRow("saved, the stick taken out") << QStringLiteral("stick gone") << false;
    // Killed between the working .plf of an edit and its note, which still says saved.
    QTest::newRow("changed, the note not yet rewritten") << QStringLiteral("note behind") << true;
    QTest::newRow("killed in a save that completed") << QStringLiteral("storing") << false;
    QTest::newRow("changed after the save") << QStringLiteral("moved") << true;
    QTest::newRow("the stored copy lost an image") << QStringLiteral("stored image gone") << true;
    QTest::newRow("a stored image differs") << QStringLiteral("stored image changed") << true;
}

// A copy killed after a save: only what the stored copy does not hold is offered back, and it
// comes back as it was shown, still belonging to its stored .plf.
void PresentationControllerTest::leftPresentationOffered()
{
    QFETCH(QString, afterSave);
    QFETCH(bool, offered);
    // A working folder of its own for the killed copy, apart from m_working, since the second
    // session has to take the images over from it.
    const QString leftFolder = m_dir->filePath(QStringLiteral("left"));
    QVERIFY(QDir().mkpath(leftFolder));
    // The save makes a folder named after the presentation inside the destination and puts the
    // .plf of the same name in it.
    const QString stored = m_recorder.destination + QStringLiteral("/Talk/Talk.plf");
    {
        // This block plays the copy that is killed. The session ends with no clear or close
        // command, so its note and working .plf stay in the folder.
        Session killed;
        killed.SetWorkingFolder(leftFolder);
        ImageFixtures::FillPresentation(killed.Document(), leftFolder, 3, QSize(64, 48));
        TestSessionState::Put(killed, AppState::Unsaved);
        killed.PresentationPath = JoinPath(leftFolder, QStringLiteral("Talk.plf"));
        Recorder user;
        user.destination = m_recorder.destination;
        PresentationController controller(killed, user, user);
        QCOMPARE(controller.SaveAs(), SaveOutcome::Stored);
        QCOMPARE(killed.PresentationPath, stored);
        // A note with a storing path, though the stored copy is complete. Comparing the two finds
        // nothing missing, so nothing is offered.
        if (afterSave == QLatin1String("storing")) {
            // The note written as the store began: the store finished, the note was not rewritten.
            TestSessionState::Put(killed, AppState::Modified);
            QVERIFY(RecordJournal(killed, stored));
        } else if (afterSave == QLatin1String("moved")) {
            // Goes through the controller, so the working .plf and the note are both rewritten,
            // unlike the "note behind" case.
            controller.MoveTo(0, 2);
        } else if (afterSave == QLatin1String("stored image gone")) {
            QVERIFY(QFile::remove(m_recorder.destination + QStringLiteral("/Talk/Talk-002.jpg")));
        } else if (afterSave == QLatin1String("stick gone")) {
            QVERIFY(QDir(m_recorder.destination + QStringLiteral("/Talk")).removeRecursively());
        } else if (afterSave == QLatin1String("note behind")) {
            // Changes a copy and writes the working .plf alone; the killed session and its note
            // still say saved.
            Presentation moved = killed.Document();
            QVERIFY(moved.Move(0, 2));
            const QString plf = JoinPath(leftFolder, QStringLiteral("Talk.plf"));
            QVERIFY(ImageFixtures::WriteFile(plf, PresentationFileBytes(moved)));
            QFile file(plf);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Puts the .plf clearly later than the note, as both could otherwise get the same time
            // on a file system with coarse times. Qt sets the time through an open file, hence the
            // open() before it.
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(2), QFileDevice::FileModificationTime));
        } else if (afterSave == QLatin1String("stored image changed")) {
            // Same size in pixels and same name as the stored image, so the difference lies in the
            // content of the file.
            QVERIFY(ImageFixtures::WriteFile(m_recorder.destination + QStringLiteral("/Talk/Talk-003.jpg"),
                                             ImageFixtures::JpegBytes(QSize(64, 48), Qt::red)));
        }
    }
    // Read now, because the folder is gone once the offer has been dealt with. A journal that
    // cannot be read gives an empty list and fails the size check below.
    const QList<ImageEntry> shown = [&] {
        Presentation journal;
        JournalNote note;
        ReadJournalNote(leftFolder, &note);
        ReadPresentationRecord(JoinPath(leftFolder, note.name + QStringLiteral(".plf")), journal);
        return journal.Entries();
    }();
    QCOMPARE(shown.size(), 3);

    TestSessionState::Put(*m_session, AppState::Empty);
    PresentationController controller(*m_session, m_recorder, m_recorder);
    TestMessageSink sink(*m_session);
    // Scripted in every case; where no offer is due the answer goes unused, and the count of shown
    // messages tells the two apart.
    sink.ScriptAnswers({IDYES});
    controller.OfferLeftPresentations({leftFolder});
    QCOMPARE(sink.shown().size(), offered ? 1 : 0);
    // The left folder has to go whether or not its presentation was offered, or the next start
    // would look at it again.
    QVERIFY(!QFileInfo::exists(leftFolder));
    if (!offered) {
        QCOMPARE(m_session->State(), AppState::Empty);
        return;
    }
    // Comes back as Modified even where the note still said saved, since its stored copy lacks
    // something that is shown.
    QCOMPARE(m_session->State(), AppState::Modified);
    QCOMPARE(m_session->PresentationPath, stored);
    QCOMPARE(m_session->Document().Count(), 3);
    // The same images in the same order as at the kill.
    for (int i = 0; i < 3; ++i)
        QVERIFY(QFileInfo(JoinPath(m_working, m_session->Document().Entry(i).FileName)).isFile());
    // MoveTo(0, 2) put the first image last, so the entry at 2 must have the same bytes as
    // Talk-001.jpg, the first image at the time of the save.
    if (afterSave == QLatin1String("moved")) {
        QFile first(JoinPath(m_working, m_session->Document().Entry(2).FileName));
        QFile original(JoinPath(m_recorder.destination + QStringLiteral("/Talk"), QStringLiteral("Talk-001.jpg")));
        QVERIFY(first.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), original.readAll());
    }
    VerifyJournal();
}

KV_TEST_MAIN(PresentationControllerTest, QGuiApplication)
#include "PresentationControllerTest.moc"
