/*
 * Runs the window's delete, move, undo and clear commands, by command number, by key and by mouse,
 * and compares the document, the strip, the counter, the menu actions and the session state
 * afterwards. init() gives each test and each data row a new session and window in a folder of its
 * own. Show() then fills that session with numbered images and sets the starting selection and
 * scroll position, so it has to run before a test acts. Orders are compared as lists of the
 * images' original positions, which Order() reads back from the file names.
 */
#include "ImageFixtures.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestMessageSink.h"
#include "app/Messages.h"
#include "session/Session.h"
#include "ui/CIkThumb.h"
#include "ui/CommandIds.h"
#include "ui/MainDialog.h"
#include "ui/ThumbnailOperations.h"
#include "TestSessionState.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace CommandId;

namespace {

// The images of the presentation by their place in the list it started from.
QList<int> Order(const Presentation& p)
{
    QList<int> order;
    // The number comes from the file name and not from the place in the list, so a moved image
    // stays recognisable: with the first of three moved to the end, the result is 1, 2, 0.
    for (const ImageEntry& entry : p.Entries())
        order.append(entry.FileName.mid(4, 3).toInt() - 1);   // "img-001.jpg" is 0
    return order;
}

// The order before any change, 0 to count - 1; a count of 0 gives an empty list.
QList<int> Range(int count)
{
    QList<int> order;
    for (int i = 0; i < count; ++i)
        order.append(i);
    return order;
}

// Range(count) with the image at from moved to to.
QList<int> Moved(int count, int from, int to)
{
    QList<int> order = Range(count);
    // The target is the index the image has after the move, not a gap in the old list: Moved(5, 0,
    // 2) is 1, 2, 0, 3, 4.
    order.move(from, to);
    return order;
}

QList<int> Without(int count, int removed)
{
    QList<int> order = Range(count);
    // In an unchanged Range() the position equals the image's number, so Without(5, 2) is 0, 1, 3,
    // 4.
    order.removeAt(removed);
    return order;
}

} // namespace

// Qt Test pairs each slot with the _data slot of the same name and runs init() and cleanup()
// around every row, so no row sees the document or window of another.
class EditCommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void edits_data();
    void edits();
    void keysDeleteAndUndo();
    void drag_data();
    void drag();
    void dragHeldAtTheEndScrolls();
    void clickIsNoDrag();
    void clear_data();
    void clear();

private:
    // A shown window holding count images in state, selected and first visible as given.
    void Show(AppState state, int count, int selected, int firstVisible);
    // The result is in viewport coordinates, so mouse events using it must go to the list's
    // viewport and not to the list itself.
    QPoint CentreOf(int position) const;

    // Shared by all tests of the run; init() makes one subfolder in it per test and row.
    QTemporaryDir m_dir;
    QString m_working;
    std::unique_ptr<Session> m_session;
    // Built on *m_session, so it must be destroyed before the session.
    std::unique_ptr<MainDialog> m_window;
    // The window gets pointers to this object and the next one, so both are members that are still
    // there when cleanup() destroys the window.
    ScriptedNames m_names;
    ScriptedDestinations m_destinations;
};

void EditCommandsTest::init()
{
    // The folder is named after the test and the row, with spaces and commas replaced:
    // "edits-delete_in_the_middle_keeps_the_view". A test without rows has no tag and gets just
    // its name and the hyphen.
    m_working = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
                               + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_').replace(u',', u'_'));
    QVERIFY(QDir().mkpath(m_working));
    m_session = std::make_unique<Session>();
    m_session->SetWorkingFolder(m_working);
    // Both are reset before the window is built, so no scripted answer is left over from the
    // previous row.
    m_names = {};
    m_destinations = {};
    MainDialog::Services services;
    services.nameAsker = &m_names;
    services.destinations = &m_destinations;
    m_window = std::make_unique<MainDialog>(*m_session, services);
}

void EditCommandsTest::cleanup()
{
    // The window goes first because it was constructed with a reference to the session.
    m_window.reset();
    m_session.reset();
}

// The document is filled before the strip is loaded from it, and the counter and commands are
// brought up to date last, when the selection is in place.
void EditCommandsTest::Show(AppState state, int count, int selected, int firstVisible)
{
    ImageFixtures::FillPresentation(m_session->Document(), m_working, count, QSize(64, 48));
    // Only the session's fields name this place; the image files themselves are written to
    // m_working.
    m_session->PresentationPath = QStringLiteral("/media/stick/Show/Show.plf");
    m_session->PresentationFolder = QStringLiteral("/media/stick/Show");
    TestSessionState::Put(*m_session, state);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    ThumbnailOperations& strip = m_window->Thumbnails();
    strip.ReloadThumbnails(firstVisible);
    // A selected value of -1 means that nothing is selected, and the strip reports the same -1 in
    // the check below.
    if (selected >= 0)
        m_window->Controller().SelectImage(selected);
    m_window->UpdateCounter();
    m_window->CommandState(state);
    // The starting point is checked too, so a row that asks for a scroll position the strip cannot
    // take shows up here and not first as a wrong result of its commands.
    QCOMPARE(strip.FirstVisibleThumbnail(), firstVisible);
    QCOMPARE(strip.FirstSelectedThumbnail(), selected);
}

QPoint EditCommandsTest::CentreOf(int position) const
{
    CIkThumb* list = m_window->ThumbnailList();
    return list->visualRect(list->model()->index(position, 0)).center();
}

// Each command's list, selection, scrolling and state, from the strip as the user left it.
void EditCommandsTest::edits_data()
{
    // The first four columns are the arguments of Show(), then come the commands to run, and the
    // rest is what is expected after the last of them. In goneFile, selected and selectedAfter, -1
    // stands for none.
    QTest::addColumn<AppState>("state");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("firstVisible");
    QTest::addColumn<QList<int>>("commands");
    QTest::addColumn<int>("goneFile");   // the image whose working file is deleted before the last command
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<int>("firstVisibleAfter");
    QTest::addColumn<AppState>("stateAfter");
    QTest::addColumn<QList<int>>("messages");
    QTest::addColumn<bool>("undoAfter");

    const AppState saved = AppState::Saved;
    const AppState modified = AppState::Modified;
    const AppState unsaved = AppState::Unsaved;
    const QList<int> none;
    // The numbers fit a strip that shows three thumbnails: with five images the view can start at
    // 2 at the latest (5 - 3), with four at 1 (4 - 3), so the view has to move back by one.
    QTest::newRow("delete the last of five: its predecessor is selected")
        << saved << 5 << 4 << 2 << QList<int>{Delete} << -1 << Range(4) << 3 << 1 << modified << none << true;
    QTest::newRow("delete the only image: nothing left to select")
        << saved << 1 << 0 << 0 << QList<int>{Delete} << -1 << QList<int>() << -1 << 0 << modified << none << true;
    QTest::newRow("delete in the middle keeps the view")
        << modified << 10 << 5 << 5 << QList<int>{Delete} << -1 << Without(10, 5) << 5 << 5 << modified << none
        << true;
    // The list stays as it was and there is nothing to undo, yet the state goes from Saved to
    // Modified.
    QTest::newRow("delete with nothing selected still counts as a change")
        << saved << 3 << -1 << 0 << QList<int>{Delete} << -1 << Range(3) << -1 << 0 << modified << none << false;
    QTest::newRow("delete keeps a new presentation unsaved")
        << unsaved << 3 << 0 << 0 << QList<int>{Delete} << -1 << Without(3, 0) << 0 << 0 << unsaved << none << true;
    QTest::newRow("move earlier at visible position 3: the view scrolls back")
        << saved << 10 << 3 << 3 << QList<int>{MoveEarlier} << -1 << Moved(10, 3, 2) << 2 << 2 << modified << none
        << true;
    QTest::newRow("move earlier from the first shown at 1: back to the start")
        << saved << 10 << 1 << 1 << QList<int>{MoveEarlier} << -1 << Moved(10, 1, 0) << 0 << 0 << modified << none
        << true;
    QTest::newRow("move earlier inside the view: the view stays")
        << saved << 10 << 2 << 0 << QList<int>{MoveEarlier} << -1 << Moved(10, 2, 1) << 1 << 0 << modified << none
        << true;
    // A refused move leaves no trace: the state stays Saved and Undo stays disabled.
    QTest::newRow("move earlier on the first image is refused")
        << saved << 5 << 0 << 0 << QList<int>{MoveEarlier} << -1 << Range(5) << 0 << 0 << saved << none << false;
    // The image goes from 2 to 3, and the view from 0 to 1, which keeps it in the third visible
    // place.
    QTest::newRow("move later from third in the row: the view follows")
        << saved << 10 << 2 << 0 << QList<int>{MoveLater} << -1 << Moved(10, 2, 3) << 3 << 1 << modified << none
        << true;
    QTest::newRow("move later from second in the row: the view stays")
        << unsaved << 10 << 1 << 0 << QList<int>{MoveLater} << -1 << Moved(10, 1, 2) << 2 << 0 << unsaved << none
        << true;
    QTest::newRow("move later on the last image is refused")
        << saved << 5 << 4 << 2 << QList<int>{MoveLater} << -1 << Range(5) << 4 << 2 << saved << none << false;
    QTest::newRow("move with nothing selected does nothing")
        << saved << 5 << -1 << 0 << QList<int>{MoveLater, MoveEarlier} << -1 << Range(5) << -1 << 0 << saved
        << none << false;
    // Undo goes back one step only: the first move stays, and Undo is disabled afterwards. The
    // selection returns to the first image, not to the moved one, which is at 1 by then.
    QTest::newRow("move later twice, then undo: before the second move")
        << saved << 5 << 0 << 0 << QList<int>{MoveLater, MoveLater, Undo} << -1 << Moved(5, 0, 1) << 0 << 0
        << modified << none << false;
    // The list equals the saved one again, but the state remains Modified.
    QTest::newRow("delete, then undo: back at its place")
        << saved << 5 << 2 << 0 << QList<int>{Delete, Undo} << -1 << Range(5) << 0 << 0 << modified << none << false;
    // The image cannot come back without its file, so the list stays at four, message 154 is shown
    // and the undo step is used up all the same.
    QTest::newRow("delete, then undo with the image's working file gone")
        << saved << 5 << 2 << 0 << QList<int>{Delete, Undo} << 2 << Without(5, 2) << 0 << 0 << modified
        << QList<int>{154} << false;
    QTest::newRow("undo with nothing to undo does nothing")
        << saved << 3 << 1 << 0 << QList<int>{Undo} << -1 << Range(3) << 1 << 0 << saved << none << false;
}

void EditCommandsTest::edits()
{
    QFETCH(AppState, state);
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(int, firstVisible);
    QFETCH(QList<int>, commands);
    QFETCH(int, goneFile);
    QFETCH(QList<int>, order);
    QFETCH(int, selectedAfter);
    QFETCH(int, firstVisibleAfter);
    QFETCH(AppState, stateAfter);
    QFETCH(QList<int>, messages);
    QFETCH(bool, undoAfter);
    Show(state, count, selected, firstVisible);
    // Created after Show(), so the numbers compared below come from the commands and not from the
    // setup.
    TestMessageSink sink(*m_session);

    for (qsizetype i = 0; i < commands.size(); ++i) {
        // The file is removed only before the last command, so Delete has already run and must
        // have left it in place for Undo. Image 2 is img-003.jpg, as the names count from 1.
        if (i == commands.size() - 1 && goneFile >= 0)
            QVERIFY(QFile::remove(m_working + QStringLiteral("/img-%1.jpg").arg(goneFile + 1, 3, 10, QLatin1Char('0'))));
        m_window->RunCommand(commands.at(i));
    }

    const ThumbnailOperations& strip = m_window->Thumbnails();
    QCOMPARE(Order(m_session->Document()), order);
    // The strip is compared separately from the document, since a command has to update both.
    QCOMPARE(m_window->ThumbnailList()->Count(), int(order.size()));
    QCOMPARE(strip.FirstSelectedThumbnail(), selectedAfter);
    QCOMPARE(strip.FirstVisibleThumbnail(), firstVisibleAfter);
    QCOMPARE(m_session->State(), stateAfter);
    QCOMPARE(sink.numbers(), messages);
    QCOMPARE(m_window->MenuAction(Undo)->isEnabled(), undoAfter);
    // The counter shows places from 1: selection 3 of four images reads "( 4 / 4 )", and no
    // selection among three reads "( 0 / 3 )". With no images it is blank.
    QCOMPARE(m_window->Counter()->text(),
             order.isEmpty() ? QString() : QStringLiteral("( %1 / %2 )").arg(selectedAfter + 1).arg(order.size()));
    // Nothing to store once the last image is gone.
    QCOMPARE(m_window->MenuAction(Save)->isEnabled(), !order.isEmpty());
    QCOMPARE(m_window->SaveButton()->isEnabled(), !order.isEmpty());
    // With nothing selected, -1 is neither the first nor the last place, so both moves are
    // expected to be enabled from two images on; running them then changes nothing.
    QCOMPARE(m_window->MenuAction(MoveEarlier)->isEnabled(), order.size() >= 2 && selectedAfter != 0);
    QCOMPARE(m_window->MenuAction(MoveLater)->isEnabled(),
             order.size() >= 2 && selectedAfter != int(order.size()) - 1);
}

// The Delete key and Ctrl+Z reach their commands from the strip, and only while they are enabled.
void EditCommandsTest::keysDeleteAndUndo()
{
    Show(AppState::Saved, 4, 1, 0);
    CIkThumb* list = m_window->ThumbnailList();
    m_window->activateWindow();
    // The keys are sent to the strip, and shortcuts work only in the active window, so the test
    // waits for activation before the first key.
    list->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

    QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);   // nothing to undo yet
    QCOMPARE(Order(m_session->Document()), Range(4));
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(Order(m_session->Document()), Without(4, 1));
    QCOMPARE(m_session->State(), AppState::Modified);
    QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Order(m_session->Document()), Range(4));
    // The restored image has used up the only undo step, so the action must be disabled before the
    // key is tried again.
    QVERIFY(!m_window->MenuAction(Undo)->isEnabled());
    QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);   // once only
    QCOMPARE(Order(m_session->Document()), Range(4));
}

void EditCommandsTest::drag_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("onto");        // the thumbnail released over
    QTest::addColumn<bool>("rightHalf");  // released over its right half: after it
    QTest::addColumn<QList<int>>("order");
    // Released after the third image: once image 0 is taken out, that place is index 2, giving 1,
    // 2, 0, 3, 4.
    QTest::newRow("onto the right half of the third") << 0 << 2 << true << Moved(5, 0, 2);
    // Released before the third image: image 0 has left its place in front of it, so the target is
    // index 1 and not 2, giving 1, 0, 2, 3, 4.
    QTest::newRow("onto the left half of the third") << 0 << 2 << false << Moved(5, 0, 1);
    QTest::newRow("back to the start") << 2 << 0 << false << Moved(5, 2, 0);
    // The gap after image 1 is where it already stands, so this must count neither as a change nor
    // as an undo step.
    QTest::newRow("right beside itself: no move") << 1 << 1 << true << Range(5);
}

// A real drag with the mouse: one move, undoable in one step, the image selected at its new place.
void EditCommandsTest::drag()
{
    QFETCH(int, from);
    QFETCH(int, onto);
    QFETCH(bool, rightHalf);
    QFETCH(QList<int>, order);
    Show(AppState::Saved, 5, -1, 0);
    CIkThumb* list = m_window->ThumbnailList();
    QWidget* viewport = list->viewport();
    const bool moves = order != Range(5);
    // The images start in Range() order, so from is both the place and the number of the dragged
    // image, and its index in the expected order is where it must end up.
    const int to = order.indexOf(from);

    const QPoint start = CentreOf(from);
    const QRect target = list->visualRect(list->model()->index(onto, 0));
    // Ten pixels inside the edge, so the point lies clearly in the wanted half of the thumbnail.
    const QPoint end(rightHalf ? target.right() - 10 : target.left() + 10, target.center().y());
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    // Show() left nothing selected, so this selection comes from the press alone, before the mouse
    // has moved.
    QCOMPARE(m_window->Thumbnails().FirstSelectedThumbnail(), from);
    // A drag begins only once the mouse has gone the start distance from the press; one pixel more
    // makes sure of it before the jump to the target.
    QTest::mouseMove(viewport, start + QPoint(QApplication::startDragDistance() + 1, 0));
    QTest::mouseMove(viewport, end);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);

    QCOMPARE(Order(m_session->Document()), order);
    QCOMPARE(m_window->Thumbnails().FirstSelectedThumbnail(), to);
    QCOMPARE(m_window->Counter()->text(), QStringLiteral("( %1 / 5 )").arg(to + 1));
    QCOMPARE(m_session->State(), moves ? AppState::Modified : AppState::Saved);
    QCOMPARE(m_window->MenuAction(Undo)->isEnabled(), moves);
    if (moves) {
        m_window->RunCommand(Undo);
        QCOMPARE(Order(m_session->Document()), Range(5));
    }
}

// Held at the strip's right end, a drag scrolls on until the last place can be reached.
void EditCommandsTest::dragHeldAtTheEndScrolls()
{
    Show(AppState::Unsaved, 10, -1, 0);
    CIkThumb* list = m_window->ThumbnailList();
    QWidget* viewport = list->viewport();
    const QPoint start = CentreOf(1);
    // Close to the right edge but still inside the viewport. No mouse move follows, so the
    // scrolling has to go on by itself while the button is held.
    const QPoint end(viewport->width() - 8, start.y());
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    QTest::mouseMove(viewport, start + QPoint(QApplication::startDragDistance() + 1, 0));
    QTest::mouseMove(viewport, end);
    QScrollBar* bar = list->horizontalScrollBar();
    // Without this check a strip that has no need to scroll would pass the next line at once, with
    // 0 equal to 0.
    QVERIFY(bar->maximum() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), 60000);   // a busy machine ticks late
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
    // The release is at the same point of the viewport as before, but the last thumbnail has
    // scrolled under it, so image 1 lands at 9.
    QCOMPARE(Order(m_session->Document()), Moved(10, 1, 9));
    QCOMPARE(m_window->Thumbnails().FirstSelectedThumbnail(), 9);
    QCOMPARE(m_session->State(), AppState::Unsaved);
}

// Pressed and released without moving: a plain selection.
void EditCommandsTest::clickIsNoDrag()
{
    // The selection starts at 0, so the 2 expected after the click must come from the click.
    Show(AppState::Saved, 5, 0, 0);
    QWidget* viewport = m_window->ThumbnailList()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, CentreOf(2));
    QCOMPARE(m_window->Thumbnails().FirstSelectedThumbnail(), 2);
    QCOMPARE(Order(m_session->Document()), Range(5));
    QCOMPARE(m_session->State(), AppState::Saved);
    QCOMPARE(m_window->Counter()->text(), QStringLiteral("( 3 / 5 )"));
}

void EditCommandsTest::clear_data()
{
    QTest::addColumn<AppState>("state");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QList<int>>("messages");
    QTest::addColumn<bool>("cleared");
    // In these rows a question is recorded as message 0, so an empty message list means that none
    // was asked.
    QTest::newRow("saved: no question") << AppState::Saved << QList<int>() << QList<int>() << true;
    QTest::newRow("modified, Cancel: nothing changes")
        << AppState::Modified << QList<int>{IDCANCEL} << QList<int>{0} << false;
    QTest::newRow("modified, No: cleared unsaved") << AppState::Modified << QList<int>{IDNO} << QList<int>{0} << true;
    // Yes leads on to the name dialog, for which the row scripts no name; the giving up there must
    // stop the clearing as well.
    QTest::newRow("never saved, Yes, name dialog cancelled: nothing changes")
        << AppState::Unsaved << QList<int>{IDYES} << QList<int>{0} << false;
}

void EditCommandsTest::clear()
{
    QFETCH(AppState, state);
    QFETCH(QList<int>, answers);
    QFETCH(QList<int>, messages);
    QFETCH(bool, cleared);
    Show(state, 3, 1, 0);
    // Takes out the first image only, as both ends of the range count, so two of the three remain
    // for the checks below.
    QVERIFY(m_session->Document().RemoveRange(0, 0));   // something to undo
    // The document was changed directly and not by a command, so the strip and the enabled
    // commands have to be brought up to date by hand.
    m_window->Thumbnails().RefreshThumbnails(0);
    m_window->CommandState(state);
    // This file lies in the WORK subfolder and must survive whether or not the presentation is
    // cleared.
    const QString kept = m_working + QStringLiteral("/WORK/kept.jpg");
    QVERIFY(QDir().mkpath(m_working + QStringLiteral("/WORK")));
    QVERIFY(ImageFixtures::WriteFile(kept, "kept"));
    const QStringList filesBefore = FilesButStripCache(m_working);
    const QString title = m_window->windowTitle();
    TestMessageSink sink(*m_session);
    sink.ScriptAnswers(answers);

    m_window->RunCommand(Clear);
    QCOMPARE(sink.numbers(), messages);
    QVERIFY(QFile::exists(kept));
    // A cancelled clearing must leave everything alone, including the files and the undo step made
    // above.
    if (!cleared) {
        QCOMPARE(m_session->State(), state);
        QCOMPARE(m_session->Document().Count(), 2);
        QCOMPARE(m_window->ThumbnailList()->Count(), 2);
        QCOMPARE(FilesButStripCache(m_working), filesBefore);
        QVERIFY(m_window->MenuAction(Undo)->isEnabled());
        QCOMPARE(m_window->windowTitle(), title);
        return;
    }
    QCOMPARE(m_session->State(), AppState::Empty);
    QCOMPARE(m_session->Document().Count(), 0);
    QVERIFY(!m_session->Document().CanUndo());
    QCOMPARE(m_window->ThumbnailList()->Count(), 0);
    // The images' working files are gone, while kept.jpg was found above, so this listing does not
    // include it.
    QCOMPARE(FilesButStripCache(m_working), QStringList());
    QVERIFY(m_session->PresentationPath.isEmpty());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Korvantaplex trial"));
    QCOMPARE(m_window->Counter()->text(), QString());
    // The picture counts as visible only because Show() has put the window on screen.
    QVERIFY(m_window->EmptyPicture()->isVisible());
    QVERIFY(!m_window->MenuAction(Undo)->isEnabled());
    QVERIFY(!m_window->MenuAction(Clear)->isEnabled());
    QVERIFY(!m_window->MenuAction(Delete)->isEnabled());
}

// The class is declared in a .cpp file, so its moc output has to be included below.
KV_TEST_MAIN(EditCommandsTest, QApplication)
#include "EditCommandsTest.moc"
