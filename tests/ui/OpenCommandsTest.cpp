/*
 * Tests how the main window opens a stored presentation through the Open command, by a path handed
 * to it, or by files dropped on it. Before each test or data row, a session and a visible window
 * are built on fresh folders: a working folder and a stick folder holding two images. Most tests
 * then write a .plf, put the window in a starting state, script the answers to dialogs and
 * messages, and run one action. The outcome is read from the session state, the window's widgets,
 * the message numbers and the files on disk. Scripts must be in place before the action, since the
 * dialogs it raises are answered from them.
 */
#include "DropFiles.h"
#include "ImageFixtures.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestMessageSink.h"
#include "Utf16Bytes.h"
#include "app/Messages.h"
#include "session/Session.h"
#include "document/PresentationFile.h"
#include "ui/CIkThumb.h"
#include "ui/CommandIds.h"
#include "ui/DropErea.h"
#include "ui/MainDialog.h"
#include "ui/ThumbnailOperations.h"
#include "TestSessionState.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace CommandId;

namespace {

// Two zero bytes make one UTF-16 NUL, which ends the entry list in the well-formed files written
// here.
const QByteArray Nul(2, '\0');

// Everything in a .plf up to its image entries, as UTF-16 bytes. Callers append the entry lines
// and Nul. Interval 10 and Effect 1283 are read back after an open to show that the settings were
// really parsed.
QByteArray TalkHeader()
{
    return Utf16(u"[Settings]\r\nInterval=10\r\nRepeat=1\r\nEnd=0\r\nEffect=1283\r\nSize=0\r\n[File]\r\n");
}

} // namespace

// Qt Test finds the private slots by name: init and cleanup run around each test function and each
// data row, and a slot ending in _data supplies the rows for the slot named before that suffix.
class OpenCommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void open_data();
    void open();
    void workingCopyNotWritableEndsTheProgram();
    void openFileWithoutAsking();
    void dropOpensPresentation_data();
    void openEditSaveBackAndClear();
    void dropOpensPresentation();

private:
    // What the window shows before the open: a presentation of count images in state, or the
    // empty window with a working file left by an earlier failed open.
    void ShowBefore(AppState state, int count);
    std::unique_ptr<MainDialog> Window();

    // Declared first, so it is destroyed last and the folders outlive the session and the window.
    // The scripted dialogs likewise stand before m_window, because the window is given their
    // addresses.
    QTemporaryDir m_dir;
    QString m_working;
    QString m_stored;   // the stored presentation's folder on the stick
    std::unique_ptr<Session> m_session;
    ScriptedChooser m_chooser;
    ScriptedNames m_names;
    ScriptedDestinations m_destinations;
    std::unique_ptr<MainDialog> m_window;
};

void OpenCommandsTest::init()
{
    // Each data row gets its own root, named after function and tag, so files left by one row
    // can't satisfy or upset the next. A test without rows has no tag, and its folder name simply
    // ends in the dash.
    const QString root = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
                                        + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    m_working = root + QStringLiteral("/working");
    m_stored = root + QStringLiteral("/stick/Talk");
    QVERIFY(QDir().mkpath(m_working));
    QVERIFY(QDir().mkpath(m_stored));
    // Talk: two images on the stick.
    QVERIFY(ImageFixtures::WriteFile(m_stored + QStringLiteral("/Talk-001.jpg"),
                                     ImageFixtures::JpegBytes(QSize(64, 48), Qt::red)));
    QVERIFY(ImageFixtures::WriteFile(m_stored + QStringLiteral("/Talk-002.jpg"),
                                     ImageFixtures::JpegBytes(QSize(48, 64), Qt::blue)));
    m_session = std::make_unique<Session>();
    m_session->SetWorkingFolder(m_working);
    // The parent of the stored folder, so the default folder differs from m_stored and the later
    // check on LastPresentationFolder shows that the open itself set it.
    m_session->Settings().HOLD_DEFAULT_FOLDER = root + QStringLiteral("/stick");
    // The scripted dialogs are members that live through all rows, so answers and recorded
    // requests are wiped here. Otherwise a count such as requests.size() would include earlier
    // rows.
    m_chooser = {};
    m_names = {};
    m_destinations = {};
    MainDialog::Services services;
    services.chooser = &m_chooser;
    // A fixed answer, so the result doesn't depend on the keys held down on the machine running
    // the tests.
    services.ctrlHeld = [] { return false; };
    services.nameAsker = &m_names;
    services.destinations = &m_destinations;
    m_window = std::make_unique<MainDialog>(*m_session, services);
    m_window->show();
}

void OpenCommandsTest::cleanup()
{
    // The window was built on the session, so it goes first.
    m_window.reset();
    m_session.reset();
}

void OpenCommandsTest::ShowBefore(AppState state, int count)
{
    // The count is ignored here. The leftover carries the first working name, the same one an
    // opened first image gets, so a successful open has to replace it.
    if (state == AppState::Empty) {
        QVERIFY(ImageFixtures::WriteFile(m_working + QStringLiteral("/PRead_D-001.jpg"), "left over"));
        return;
    }
    // One image is removed right after filling, so the window shows count - 1 images: 3 gives 2.
    // With count 0 there is nothing to remove, and the check lets that pass.
    ImageFixtures::FillPresentation(m_session->Document(), m_working, count, QSize(32, 24));
    QVERIFY(m_session->Document().RemoveRange(0, 0) || count == 0);   // something to undo
    // Set after the removal, so the state under test is the one that holds whatever the edit did
    // to it.
    TestSessionState::Put(*m_session, state);
    // The file name matters for Unsaved: open() expects deck.plf to be the name put to the name
    // dialog when the answer is to save.
    m_session->PresentationPath = state == AppState::Unsaved ? QStringLiteral("/decks/deck.plf")
                                                             : QStringLiteral("/media/old/Old/Old.plf");
    // The strip is rebuilt from the document before an image is selected in it, and the commands
    // are set last to match the state.
    m_window->Thumbnails().ReloadThumbnails(0);
    m_window->Controller().SelectImage(0);
    m_window->CommandState(state);
}

void OpenCommandsTest::open_data()
{
    QTest::addColumn<AppState>("before");
    QTest::addColumn<int>("count");            // images shown before
    QTest::addColumn<QList<int>>("answers");   // to the question about unsaved changes
    QTest::addColumn<QString>("file");         // the .plf's content; "cancel": the file dialog is cancelled
    QTest::addColumn<bool>("chooserAsked");
    QTest::addColumn<QList<int>>("messages");  // 0: the question about unsaved changes
    QTest::addColumn<AppState>("after");
    QTest::addColumn<int>("countAfter");       // -1: the presentation shown before, unchanged

    const QList<int> none;
    const AppState empty = AppState::Empty;
    const AppState saved = AppState::Saved;
    QTest::newRow("from the empty window") << empty << 0 << none << "talk" << true << none << saved << 2;
    QTest::newRow("a file with a byte-order mark") << empty << 0 << none << "bom" << true << none << saved << 2;
    // Entries whose images don't exist are dropped without a message, and the presentation still
    // counts as opened: state Saved with zero images.
    QTest::newRow("every image missing: saved with none") << saved << 3 << none << "missing" << true << none << saved
                                                          << 0;
    // The old presentation is gone by the time the file is rejected, so the window ends empty
    // instead of going back to the images shown before.
    QTest::newRow("not a presentation file") << saved << 3 << none << "junk" << true << QList<int>{187} << empty << 0;
    QTest::newRow("too large: not a presentation file") << empty << 0 << none << "huge" << true << QList<int>{187}
                                                        << empty << 0;
    QTest::newRow("saved shown: no question") << saved << 3 << none << "talk" << true << none << saved << 2;
    QTest::newRow("modified, No: opened without saving")
        << AppState::Modified << 3 << QList<int>{IDNO} << "talk" << true << QList<int>{0} << saved << 2;
    // Cancel stops the command before the file dialog, so chooserAsked is false although an answer
    // for the chooser is scripted.
    QTest::newRow("modified, Cancel: nothing changes")
        << AppState::Modified << 3 << QList<int>{IDCANCEL} << "talk" << false << QList<int>{0} << AppState::Modified
        << -1;
    // No name is scripted in m_names, which stands for a cancelled name dialog. That must abandon
    // the open as well, or the unsaved images would be lost.
    QTest::newRow("converted, Yes runs save as, its name dialog cancelled: nothing changes")
        << AppState::Unsaved << 3 << QList<int>{IDYES} << "talk" << false << QList<int>{0} << AppState::Unsaved << -1;
    // Without images the question is answered with OK instead of Yes or No, but it carries the
    // same number 0.
    QTest::newRow("new without images, OK: opened")
        << AppState::Unsaved << 0 << QList<int>{IDOK} << "talk" << true << QList<int>{0} << saved << 2;
    QTest::newRow("file dialog cancelled: nothing changes") << saved << 3 << none << "cancel" << true << none << saved
                                                            << -1;
}

void OpenCommandsTest::open()
{
    QFETCH(AppState, before);
    QFETCH(int, count);
    QFETCH(QList<int>, answers);
    QFETCH(QString, file);
    QFETCH(bool, chooserAsked);
    QFETCH(QList<int>, messages);
    QFETCH(AppState, after);
    QFETCH(int, countAfter);

    const QString plf = m_stored + QStringLiteral("/Talk.plf");
    const QByteArray entries = Utf16(u"Talk-001.jpg,0,0\r\nTalk-002.jpg,0,0") + Nul;
    if (file == QLatin1String("talk") || file == QLatin1String("cancel"))
        QVERIFY(ImageFixtures::WriteFile(plf, TalkHeader() + entries));
    else if (file == QLatin1String("bom"))
        QVERIFY(ImageFixtures::WriteFile(plf, Utf16(u"\uFEFF") + TalkHeader() + entries));
    else if (file == QLatin1String("missing"))
        QVERIFY(ImageFixtures::WriteFile(plf, TalkHeader() + Utf16(u"gone-1.jpg,0,0\r\ngone-2.jpg,0,0") + Nul));
    else if (file == QLatin1String("junk"))
        QVERIFY(ImageFixtures::WriteFile(plf, Utf16(u"[Settings]\r\nInterval=15\r\n")));
    else if (file == QLatin1String("huge")) {
        // The content is valid, so size is the only reason left to reject it. The block closes the
        // file before the command reads it.
        QFile f(plf);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(TalkHeader() + entries) > 0);
        QVERIFY(f.resize(qint64(65) * 1024 * 1024));   // sparse: costs no disk
    }
    // One answer for one request: an empty list means the dialog was cancelled, otherwise it names
    // the .plf.
    m_chooser.answers = {file == QLatin1String("cancel") ? QStringList() : QStringList{plf}};
    ShowBefore(before, count);
    // Taken after the starting state is built and before the command, so the rows that must change
    // nothing have something exact to compare with.
    const QStringList filesBefore = FilesButStripCache(m_working);
    const QString titleBefore = m_window->windowTitle();
    const QString pathBefore = m_session->PresentationPath;
    TestMessageSink sink(*m_session);
    sink.ScriptAnswers(answers);

    m_window->RunCommand(Open);

    QCOMPARE(sink.numbers(), messages);
    QCOMPARE(m_chooser.requests.size(), chooserAsked ? 1 : 0);
    QCOMPARE(m_session->State(), after);
    const ThumbnailOperations& strip = m_window->Thumbnails();
    if (countAfter < 0) {
        // ShowBefore removed one image, so a row with count 3 must still show 2.
        const int shown = count - 1;
        QCOMPARE(m_session->Document().Count(), shown);
        QCOMPARE(m_window->ThumbnailList()->Count(), shown);
        QCOMPARE(FilesButStripCache(m_working), filesBefore);
        QCOMPARE(m_session->PresentationPath, pathBefore);
        QCOMPARE(m_window->windowTitle(), titleBefore);
        // The removal made by ShowBefore must stay undoable, since an abandoned open may not cost
        // the user the undo step.
        QVERIFY(m_window->MenuAction(Undo)->isEnabled());
        if (before == AppState::Unsaved)
            QCOMPARE(m_names.asked, QStringList{QStringLiteral("deck.plf")});
        return;
    }

    QCOMPARE(m_session->Document().Count(), countAfter);
    QCOMPARE(m_window->ThumbnailList()->Count(), countAfter);
    // Undo steps belong to the presentation that was replaced, so none may carry over.
    QVERIFY(!m_window->MenuAction(Undo)->isEnabled());
    // Starting from the empty window, the leftover file is still there after the failure. Starting
    // from a presentation, its working files are gone.
    if (after == AppState::Empty) {
        // Nothing of the old presentation nor of the unreadable file stays.
        QCOMPARE(FilesButStripCache(m_working), before == AppState::Empty ? filesBefore : QStringList());
        QVERIFY(m_window->EmptyPicture()->isVisible());
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Korvantaplex trial"));
        QCOMPARE(m_window->Counter()->text(), QString());
        QVERIFY(!m_window->MenuAction(Clear)->isEnabled());
        return;
    }

    QCOMPARE(m_session->PresentationPath, plf);
    QCOMPARE(m_session->PresentationFolder, m_stored);
    QCOMPARE(m_session->LastPresentationFolder, m_stored);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Korvantaplex trial  -  [ Talk.plf ]"));
    QCOMPARE(m_session->Document().Settings().Interval, 10);
    QCOMPARE(m_session->Document().Settings().Effect, 1283);
    QVERIFY(!m_window->EmptyPicture()->isVisible());
    QVERIFY(m_window->MenuAction(Clear)->isEnabled());
    QVERIFY(m_window->MenuAction(PresentationSettings)->isEnabled());
    // The working folder mirrors the file: its images under working names and the working copy.
    QStringList working;
    // Working names are numbered from 1 by position: two images give PRead_D-001.jpg and
    // PRead_D-002.jpg, while the row with missing images leaves only Talk.plf.
    for (int i = 1; i <= countAfter; ++i)
        working.append(QStringLiteral("PRead_D-00%1.jpg").arg(i));
    QCOMPARE(FilesButStripCache(m_working), working + QStringList{QStringLiteral("Talk.plf")});
    QStringList names;
    // The entries of the working copy name the working images, not the Talk-00x names of the
    // stored file.
    QVERIFY(ReadEntryNames(m_working + QStringLiteral("/Talk.plf"), names));
    QCOMPARE(names, working);
    if (countAfter == 0) {
        QCOMPARE(strip.FirstSelectedThumbnail(), -1);
        QCOMPARE(m_window->Counter()->text(), QString());
        QVERIFY(!m_window->MenuAction(Save)->isEnabled());
        QVERIFY(!m_window->MenuAction(SaveAs)->isEnabled());
        QVERIFY(!m_window->SaveButton()->isEnabled());
        QVERIFY(!m_window->MenuAction(Delete)->isEnabled());
        return;
    }
    // Only rows with two images get this far. The copies must match byte for byte, so the images
    // are not encoded again.
    for (int i = 1; i <= 2; ++i) {
        QCOMPARE(ReadBytes(m_working + QStringLiteral("/PRead_D-00%1.jpg").arg(i)),
                 ReadBytes(m_stored + QStringLiteral("/Talk-00%1.jpg").arg(i)));
    }
    QCOMPARE(strip.FirstSelectedThumbnail(), 0);
    QCOMPARE(strip.FirstVisibleThumbnail(), 0);
    QCOMPARE(m_window->Counter()->text(), QStringLiteral("( 1 / 2 )"));
    QVERIFY(m_window->MenuAction(Save)->isEnabled());
    // The first of two images is selected, so it can move later but not earlier.
    QVERIFY(!m_window->MenuAction(MoveEarlier)->isEnabled());
    QVERIFY(m_window->MenuAction(MoveLater)->isEnabled());
}

// The working copy cannot be written (a folder stands in its place): the writer's message, the
// empty window, and the program ends.
void OpenCommandsTest::workingCopyNotWritableEndsTheProgram()
{
    QVERIFY(ImageFixtures::WriteFile(m_stored + QStringLiteral("/Talk.plf"),
                                     TalkHeader() + Utf16(u"Talk-001.jpg,0,0") + Nul));
    // A folder with the name of the working copy makes writing that file fail on any platform.
    QVERIFY(QDir().mkpath(m_working + QStringLiteral("/Talk.plf")));
    ShowBefore(AppState::Saved, 2);
    m_chooser.answers = {{m_stored + QStringLiteral("/Talk.plf")}};
    TestMessageSink sink(*m_session);
    m_window->RunCommand(Open);
    QCOMPARE(sink.numbers(), QList<int>{171});
    QCOMPARE(m_session->State(), AppState::Empty);
    // Polled, because the window may close only once the event loop runs.
    QTRY_VERIFY(!m_window->isVisible());
    QCOMPARE(sink.numbers(), QList<int>{171});   // the close asks nothing
}

// A file dropped on the window or named on the command line: opened as the command would,
// after the offer to save, with no file dialog; a relative path is taken from the current folder.
void OpenCommandsTest::openFileWithoutAsking()
{
    QVERIFY(ImageFixtures::WriteFile(m_stored + QStringLiteral("/Talk.plf"),
                                     TalkHeader() + Utf16(u"Talk-002.jpg,0,0") + Nul));
    ShowBefore(AppState::Modified, 3);
    TestMessageSink sink(*m_session);
    // One answer for each of the two calls below: the first is cancelled and leaves the state
    // Modified, the second goes on without saving.
    sink.ScriptAnswers({IDCANCEL, IDNO});
    const QString current = QDir::currentPath();
    // The stick folder becomes the current one, so Talk/Talk.plf resolves to the stored file. The
    // old folder is put back after the calls because it belongs to the whole process.
    QVERIFY(QDir::setCurrent(QFileInfo(m_stored).path()));
    m_window->OpenPresentationFile(QStringLiteral("Talk/Talk.plf"));
    QCOMPARE(m_session->State(), AppState::Modified);
    m_window->OpenPresentationFile(QStringLiteral("Talk/Talk.plf"));
    QVERIFY(QDir::setCurrent(current));
    QCOMPARE(sink.numbers(), (QList<int>{0, 0}));
    QCOMPARE(m_chooser.requests.size(), 0);
    QCOMPARE(m_session->State(), AppState::Saved);
    QCOMPARE(m_session->PresentationPath, m_stored + QStringLiteral("/Talk.plf"));
    // The single entry is Talk-002.jpg, yet its working name is number 001: numbering follows the
    // position in the list, not the stored name.
    QCOMPARE(FilesButStripCache(m_working), (QStringList{QStringLiteral("PRead_D-001.jpg"), QStringLiteral("Talk.plf")}));
    QCOMPARE(m_window->Counter()->text(), QStringLiteral("( 1 / 1 )"));
}

void OpenCommandsTest::dropOpensPresentation_data()
{
    QTest::addColumn<AppState>("before");
    QTest::addColumn<bool>("office");
    QTest::addColumn<QStringList>("dropped");   // names in the stored folder, in the drop's order
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<int>("countAfter");
    QTest::newRow("a stored folder's files: the presentation, not its images")
        << AppState::Modified << false
        << QStringList{QStringLiteral("Talk-002.jpg"), QStringLiteral("Talk.plf"), QStringLiteral("Talk-001.jpg")}
        << QList<int>{IDNO} << QStringLiteral("Talk.plf") << 2;
    // Another.PLF is dropped second but sorts first, and its upper-case extension must count too.
    // It lists one image against two in Talk.plf, so the count tells which was opened.
    QTest::newRow("two presentations: the first by name")
        << AppState::Saved << false << QStringList{QStringLiteral("Talk.plf"), QStringLiteral("Another.PLF")}
        << QList<int>() << QStringLiteral("Another.PLF") << 1;
    // The deck comes first in the drop and the office is marked available, so only the preference
    // for a .plf keeps the deck from being taken.
    QTest::newRow("empty window with the office: no deck is converted")
        << AppState::Empty << true << QStringList{QStringLiteral("deck.ppt"), QStringLiteral("Talk.plf")} << QList<int>()
        << QStringLiteral("Talk.plf") << 2;
}

// A .plf dropped on the window opens as the open command would, after the offer to save.
void OpenCommandsTest::dropOpensPresentation()
{
    QFETCH(AppState, before);
    QFETCH(bool, office);
    QFETCH(QStringList, dropped);
    QFETCH(QList<int>, answers);
    QFETCH(QString, opened);
    QFETCH(int, countAfter);
    const QByteArray entries = Utf16(u"Talk-001.jpg,0,0\r\nTalk-002.jpg,0,0") + Nul;
    QVERIFY(ImageFixtures::WriteFile(m_stored + QStringLiteral("/Talk.plf"), TalkHeader() + entries));
    QVERIFY(ImageFixtures::WriteFile(m_stored + QStringLiteral("/Another.PLF"),
                                     TalkHeader() + Utf16(u"Talk-002.jpg,0,0") + Nul));
    QVERIFY(ImageFixtures::WriteFile(m_stored + QStringLiteral("/deck.ppt"), "not opened"));
    ShowBefore(before, 3);
    m_session->PowerPointAvailable = office;
    QList<QUrl> urls;
    for (const QString& name : dropped)
        urls.append(QUrl::fromLocalFile(m_stored + QLatin1Char('/') + name));
    TestMessageSink sink(*m_session);
    sink.ScriptAnswers(answers);

    QVERIFY(DropFiles(m_window->DropTarget(), urls));
    // Each scripted answer belongs to one question, so the row with IDNO expects one message and
    // the others none.
    QCOMPARE(sink.numbers().size(), answers.size());
    QCOMPARE(m_chooser.requests.size(), 0);
    QCOMPARE(m_session->State(), AppState::Saved);
    QCOMPARE(m_session->PresentationPath, m_stored + QLatin1Char('/') + opened);
    QCOMPARE(m_session->Document().Count(), countAfter);
    QCOMPARE(m_window->ThumbnailList()->Count(), countAfter);
}

// The whole round: open from the stick, move an image, save it back over itself, clear.
void OpenCommandsTest::openEditSaveBackAndClear()
{
    const QString plf = m_stored + QStringLiteral("/Talk.plf");
    QVERIFY(ImageFixtures::WriteFile(plf, TalkHeader() + Utf16(u"Talk-001.jpg,0,0\r\nTalk-002.jpg,0,0") + Nul));
    // Read before the save, which writes over these same files.
    const QByteArray first = ReadBytes(m_stored + QStringLiteral("/Talk-001.jpg"));
    const QByteArray second = ReadBytes(m_stored + QStringLiteral("/Talk-002.jpg"));
    m_chooser.answers = {{plf}};
    TestMessageSink sink(*m_session);

    m_window->RunCommand(Open);
    // Opening selects the first image, so this swaps the two: the second image now comes first.
    m_window->RunCommand(MoveLater);
    QCOMPARE(m_session->State(), AppState::Modified);
    QVERIFY(m_window->MenuAction(Save)->isEnabled());
    m_window->RunCommand(Save);
    QCOMPARE(sink.numbers(), QList<int>());
    QCOMPARE(m_session->State(), AppState::Saved);
    QCOMPARE(m_session->PresentationPath, plf);
    QCOMPARE(FilesButStripCache(m_stored), (QStringList{QStringLiteral("Talk-001.jpg"), QStringLiteral("Talk-002.jpg"),
                                           QStringLiteral("Talk.plf")}));
    // Stored names follow the new order, so the images trade contents between the two names, while
    // the .plf text below comes out the same as before.
    QCOMPARE(ReadBytes(m_stored + QStringLiteral("/Talk-001.jpg")), second);
    QCOMPARE(ReadBytes(m_stored + QStringLiteral("/Talk-002.jpg")), first);
    QCOMPARE(ReadBytes(plf), TalkHeader() + Utf16(u"Talk-001.jpg,0,0\r\nTalk-002.jpg,0,0") + Nul);
    // Saving keeps the latest edit undoable.
    QVERIFY(m_window->MenuAction(Undo)->isEnabled());

    // Everything is saved, so clearing asks nothing. It empties the working folder but must leave
    // the two images and the .plf on the stick.
    m_window->RunCommand(Clear);
    QCOMPARE(sink.numbers(), QList<int>());
    QCOMPARE(m_session->State(), AppState::Empty);
    QCOMPARE(FilesButStripCache(m_working), QStringList());
    QCOMPARE(FilesButStripCache(m_stored).size(), 3);
}

KV_TEST_MAIN(OpenCommandsTest, QApplication)
#include "OpenCommandsTest.moc"
