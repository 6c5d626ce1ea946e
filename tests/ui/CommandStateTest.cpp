/*
 * Checks which commands each state allows, first on the plain result of CommandsFor and then on a
 * real window's menu, toolbar, save button and empty-window picture. The table tests need no
 * window: they pass in a state and its inputs and compare the enabled ids. The window tests change
 * the session through TestSessionState and the window through CommandState, two separate steps,
 * and one of them changes the selection by keyboard to show that the move commands follow without
 * a CommandState call.
 */
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/CIkThumb.h"
#include "ui/MainDialog.h"
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "ui/ThumbnailOperations.h"
#include "ImageFixtures.h"
#include "session/Session.h"
#include "TestSessionState.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace CommandId;

// Which commands are enabled, as "id" strings, for a compact table of expectations.
static QList<int> EnabledCommands(const CommandAvailability& a)
{
    // A command marked disabled and one missing from the map look the same here: neither is
    // listed. Sorting frees the comparison from the order of the map and of the expected lists.
    QList<int> ids;
    for (auto it = a.enabled.constBegin(); it != a.enabled.constEnd(); ++it) {
        if (it.value())
            ids.append(it.key());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

static QList<int> Sorted(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

class CommandStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void table_data();
    void table();
    void jobStatesOnlyHidePicture_data();
    void jobStatesOnlyHidePicture();
    void windowFollowsTable();
    void selectionEventUpdatesMoves();
};

void CommandStateTest::table_data()
{
    QTest::addColumn<AppState>("state");
    QTest::addColumn<bool>("powerPoint");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("undo");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QList<int>>("enabled");
    QTest::addColumn<bool>("pictureShown");

    // Help is missing on purpose from these lists; table() adds it to every row before comparing.
    const QList<int> always{Open, Exit, AddImages, Options, Version};
    QTest::newRow("empty, no office") << AppState::Empty << false << 0 << false << -1 << always << true;
    QTest::newRow("empty, office") << AppState::Empty << true << 0 << false << -1 << (always + QList<int>{Convert})
                                   << true;
    // Inputs an empty window never has do not leak into its table.
    QTest::newRow("empty ignores N, S and undo") << AppState::Empty << false << 5 << true << 2 << always << true;

    // Convert belongs to the empty window. Once a presentation is open it is off even with the
    // office available, as the next row shows.
    const QList<int> open = always + QList<int>{Clear, PresentationSettings};
    QTest::newRow("saved with no images") << AppState::Saved << true << 0 << false << -1 << open << false;
    const QList<int> withImages = open + QList<int>{Save, SaveAs, Delete, Preview};
    // The one image is both first and last, so it can move neither way.
    QTest::newRow("one image selected: no moves") << AppState::Saved << false << 1 << false << 0 << withImages
                                                  << false;
    QTest::newRow("N 5, S 0: only later") << AppState::Modified << false << 5 << false << 0
                                          << (withImages + QList<int>{MoveLater}) << false;
    // Index 4 is the last of five, so there is no later place.
    QTest::newRow("N 5, S 4: only earlier") << AppState::Unsaved << false << 5 << false << 4
                                            << (withImages + QList<int>{MoveEarlier}) << false;
    QTest::newRow("N 5, S 2: both") << AppState::Saved << false << 5 << false << 2
                                    << (withImages + QList<int>{MoveEarlier, MoveLater}) << false;
    // With two images and no selection neither end is known to be reached, and both moves stay on.
    QTest::newRow("N 2, no selection: both") << AppState::Saved << false << 2 << false << -1
                                             << (withImages + QList<int>{MoveEarlier, MoveLater}) << false;
    QTest::newRow("undo available, office ignored") << AppState::Modified << true << 3 << true << 1
                                                    << (withImages + QList<int>{Undo, MoveEarlier, MoveLater})
                                                    << false;
}

void CommandStateTest::table()
{
    QFETCH(AppState, state);
    QFETCH(bool, powerPoint);
    QFETCH(int, count);
    QFETCH(bool, undo);
    QFETCH(int, selected);
    QFETCH(QList<int>, enabled);
    QFETCH(bool, pictureShown);

    // The braces follow the order of the inputs: office available, number of images, undo
    // available, selected index with -1 for none.
    const CommandAvailability a = CommandsFor(state, CommandInputs{powerPoint, count, undo, selected});
    QVERIFY(a.changesCommands);
    // Help opens the user guide in every state.
    QCOMPARE(EnabledCommands(a), Sorted(enabled << Help));
    QCOMPARE(a.picture, pictureShown ? CommandAvailability::Picture::Shown : CommandAvailability::Picture::Hidden);
}

void CommandStateTest::jobStatesOnlyHidePicture_data()
{
    QTest::addColumn<AppState>("state");
    QTest::addColumn<bool>("hidesPicture");
    QTest::newRow("converting") << AppState::Converting << true;
    QTest::newRow("adding images") << AppState::AddingImages << true;
    QTest::newRow("saving") << AppState::Saving << true;
    QTest::newRow("saving as changes nothing") << AppState::SavingAs << false;
    QTest::newRow("starting") << AppState::Starting << false;
    QTest::newRow("initialising") << AppState::Initialising << false;
}

void CommandStateTest::jobStatesOnlyHidePicture()
{
    QFETCH(AppState, state);
    QFETCH(bool, hidesPicture);
    // Inputs that would enable nearly everything in an open presentation. A job state must still
    // report that it leaves the commands as they are.
    const CommandAvailability a = CommandsFor(state, CommandInputs{true, 5, true, 2});
    QVERIFY(!a.changesCommands);
    // Unchanged differs from Hidden: it tells the window to leave the picture however it is.
    QCOMPARE(a.picture, hidesPicture ? CommandAvailability::Picture::Hidden : CommandAvailability::Picture::Unchanged);
}

void CommandStateTest::windowFollowsTable()
{
    QTemporaryDir folder;
    TestMessageSink sink;
    Session session;
    session.SetWorkingFolder(folder.path());
    // Set before the window is built, so its first command state already goes by it.
    session.PowerPointAvailable = false;
    // No chooser is needed, as nothing here opens a file dialog, and Ctrl counts as not held.
    MainDialog window(session, {nullptr, [] { return false; }});
    window.show();

    // Initialisation leaves the empty window: the picture, and no convert without the office.
    QCOMPARE(session.State(), AppState::Empty);
    QVERIFY(window.EmptyPicture()->isVisible());
    QVERIFY(!window.MenuAction(Convert)->isEnabled());
    QVERIFY(!window.ToolbarAction(Convert)->isEnabled());
    QVERIFY(!window.SaveButton()->isEnabled());
    QVERIFY(window.MenuAction(Open)->isEnabled());
    QVERIFY(window.MenuAction(Help)->isEnabled());

    ImageFixtures::FillPresentation(session.Document(), folder.path(), 5);
    window.Thumbnails().ReloadThumbnails(0);
    // The first of five images gives the table's "only later" case, checked below on both menu and
    // toolbar.
    window.Controller().SelectImage(0);
    TestSessionState::Put(session, AppState::Saved);
    window.CommandState(AppState::Saved);
    QVERIFY(!window.EmptyPicture()->isVisible());
    QVERIFY(window.SaveButton()->isEnabled());
    QVERIFY(window.MenuAction(Delete)->isEnabled());
    QVERIFY(window.ToolbarAction(Delete)->isEnabled());
    QVERIFY(!window.MenuAction(MoveEarlier)->isEnabled());
    QVERIFY(!window.ToolbarAction(MoveEarlier)->isEnabled());
    QVERIFY(window.ToolbarAction(MoveLater)->isEnabled());
    QVERIFY(!window.MenuAction(Undo)->isEnabled());

    // A job hides the picture and leaves the commands alone.
    TestSessionState::Put(session, AppState::Empty);
    window.CommandState(AppState::Empty);
    QVERIFY(window.EmptyPicture()->isVisible());
    // The session is left Empty and just the window is told of the job. Open stays on and Delete
    // off, as the Empty state set them, although the document still holds five images.
    window.CommandState(AppState::AddingImages);
    QVERIFY(!window.EmptyPicture()->isVisible());
    QVERIFY(window.MenuAction(Open)->isEnabled());
    QVERIFY(!window.MenuAction(Delete)->isEnabled());
}

void CommandStateTest::selectionEventUpdatesMoves()
{
    QTemporaryDir folder;
    TestMessageSink sink;
    Session session;
    session.SetWorkingFolder(folder.path());
    MainDialog window(session, {nullptr, [] { return false; }});
    window.show();
    ImageFixtures::FillPresentation(session.Document(), folder.path(), 5);
    window.Thumbnails().ReloadThumbnails(0);
    window.Controller().SelectImage(0);
    TestSessionState::Put(session, AppState::Modified);
    window.CommandState(AppState::Modified);
    QVERIFY(!window.MenuAction(MoveEarlier)->isEnabled());

    // The user moves the selection to the last image with the keyboard.
    window.ThumbnailFocus();
    // Takes the selection from index 0 to 4. No CommandState call follows, so the changed moves
    // and counter come from the selection event itself.
    QTest::keyClick(window.ThumbnailList(), Qt::Key_End);
    QCOMPARE(window.Thumbnails().FirstSelectedThumbnail(), 4);
    QVERIFY(window.MenuAction(MoveEarlier)->isEnabled());
    QVERIFY(!window.MenuAction(MoveLater)->isEnabled());
    QCOMPARE(window.Counter()->text(), QStringLiteral("( 5 / 5 )"));
    // Selecting is not an edit, so the state stays as it was.
    QCOMPARE(session.State(), AppState::Modified);
}

KV_TEST_MAIN(CommandStateTest, QApplication)
#include "CommandStateTest.moc"
