#include "ScriptedDialogs.h"
#include "ScriptedOfficeEngine.h"
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "session/Session.h"
#include "app/WorkingFolder.h"
#include "session/OfficeVersionCheck.h"
#include "ui/CIkThumb.h"
#include "ui/CommandIds.h"
#include "ui/FileChooser.h"
#include "ui/KVCATDlg.h"
#include "ui/MainDialog.h"
#include "ui/ThumbnailOperations.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <QTimer>

// The convert command from the menu to the filled strip, with a scripted office.
class ConvertDeckTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void convertsIntoANewPresentation();
    void cancelledChoiceChangesNothing();
    void refusedDeck_data();
    void refusedDeck();
    void cancelWhileTheOfficeWorks();
    void deckWithoutSlidesLeavesTheWindowEmpty();
    void noOfficeMeansNoConvertCommand_data();
    void noOfficeMeansNoConvertCommand();

private:
    std::unique_ptr<MainDialog> MakeWindow();
    void CheckEmptyWindow(MainDialog& window, const QString& title);

    QTemporaryDir m_dir;
    QString m_workingFolder;
    std::unique_ptr<Session> m_session;
    OneFileChooser m_chooser;
    // Not owned: points into the unique_ptr the maker returned last, so it is good only while that
    // engine lives.
    ScriptedOfficeEngine* m_engine = nullptr;
    QString m_converted;   // the deck the last engine opened
    OfficeStatus m_openStatus = OfficeStatus::Ok;
    bool m_openWaitsForCancel = false;
    int m_slideCount = 3;
};

void ConvertDeckTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // init() hands this path to the session, so a folder has to exist before the first test;
    // cleanup() makes the one for the next.
    QVERIFY(CreateWorkingFolderIn(Messenger(), m_dir.path(), m_dir.filePath(QStringLiteral("fallback")), &m_workingFolder));
}

void ConvertDeckTest::init()
{
    // One test object serves all tests and data rows, so a scenario left by the previous one would
    // leak into the next without this reset.
    m_openStatus = OfficeStatus::Ok;
    m_openWaitsForCancel = false;
    m_slideCount = 3;
    // The extra dot is deliberate input: only the last suffix may be replaced when the
    // presentation's name is derived.
    m_chooser.answer = m_dir.filePath(QStringLiteral("talks/quarterly.review.ppt"));
    m_session = std::make_unique<Session>();
    m_session->SetWorkingFolder(m_workingFolder);
    // The fields are read when the lambda runs, not when it is installed, which lets refusedDeck()
    // fail one conversion and pass the next in the same session.
    m_session->SetOfficeEngineMaker([this] {
        auto engine = std::make_unique<ScriptedOfficeEngine>();
        engine->openStatus = m_openStatus;
        engine->slideCount = m_slideCount;
        engine->openWaitsForCancel = m_openWaitsForCancel;
        // The path lands in a member because the engine may be gone by the time the test compares
        // it.
        engine->openedPathElsewhere = &m_converted;
        m_engine = engine.get();
        return engine;
    });
    m_session->PowerPointAvailable = true;
}

void ConvertDeckTest::cleanup()
{
    // The session goes before its folder is removed. Windows built on it are locals of the tests
    // and are already destroyed here.
    m_session.reset();
    RemoveWorkingFolder(m_workingFolder);
    QVERIFY(CreateWorkingFolderIn(Messenger(), m_dir.path(), m_dir.filePath(QStringLiteral("fallback")), &m_workingFolder));
}

std::unique_ptr<MainDialog> ConvertDeckTest::MakeWindow()
{
    auto window = std::make_unique<MainDialog>(*m_session, MainDialog::Services{&m_chooser, [] { return false; }});
    window->show();
    return window;
}

// The empty window, ready for another deck, with nothing to save.
void ConvertDeckTest::CheckEmptyWindow(MainDialog& window, const QString& title)
{
    // A failed check returns from this helper only: the test is marked failed, but its caller
    // carries on.
    QCOMPARE(m_session->State(), AppState::Empty);
    QCOMPARE(m_session->Document().Count(), 0);
    QVERIFY(window.isVisible());
    QVERIFY(window.EmptyPicture()->isVisible());
    QVERIFY(window.MenuAction(CommandId::Convert)->isEnabled());
    QVERIFY(!window.SaveButton()->isEnabled());
    // The caller takes the title before the command, so a deck's name left behind in it shows up
    // here.
    QCOMPARE(window.windowTitle(), title);
}

void ConvertDeckTest::convertsIntoANewPresentation()
{
    TestMessageSink sink(*m_session);
    auto window = MakeWindow();
    QVERIFY(window->MenuAction(CommandId::Convert)->isEnabled());
    window->RunCommand(CommandId::Convert);

    QCOMPARE(m_chooser.asked.filter, QStringLiteral("PowerPointファイル（*.ppt）|*.ppt||"));
    QCOMPARE(m_chooser.asked.title, QStringLiteral("PowerPointファイルを選択"));
    QCOMPARE(m_converted, m_chooser.answer);
    QVERIFY(sink.numbers().isEmpty());
    QCOMPARE(m_session->State(), AppState::Unsaved);
    // quarterly.review.ppt becomes quarterly.review.plf in the deck's own folder, not in the
    // working folder.
    QCOMPARE(m_session->PresentationPath, m_dir.filePath(QStringLiteral("talks/quarterly.review.plf")));
    QCOMPARE(m_session->Document().Count(), 3);
    // Entries count from 0 and file names from 1, so Entry(2) is the third slide, 003.
    QCOMPARE(m_session->Document().Entry(2).FileName, QStringLiteral("PPTConvD-003.jpg"));
    QVERIFY(QFile::exists(m_workingFolder + QStringLiteral("/PPTConvD-003.jpg")));
    QCOMPARE(window->ThumbnailList()->Count(), 3);
    // The same offset again: selected index 0 reads as 1 in the counter.
    QCOMPARE(window->Thumbnails().FirstSelectedThumbnail(), 0);
    QCOMPARE(window->Counter()->text(), QStringLiteral("( 1 / 3 )"));
    // The first slide is selected: nothing goes before it.
    QVERIFY(!window->MenuAction(CommandId::MoveEarlier)->isEnabled());
    QVERIFY(window->MenuAction(CommandId::MoveLater)->isEnabled());
    QVERIFY(window->windowTitle().contains(QStringLiteral("quarterly.review")));
    QVERIFY(!window->MenuAction(CommandId::Convert)->isEnabled());
    QVERIFY(window->isVisible());
}

void ConvertDeckTest::cancelledChoiceChangesNothing()
{
    TestMessageSink sink(*m_session);
    auto window = MakeWindow();
    m_chooser.answer.clear();
    // Cleared so that a null pointer after the command proves the maker never ran; init() does not
    // reset it.
    m_engine = nullptr;
    window->RunCommand(CommandId::Convert);
    QCOMPARE(m_session->State(), AppState::Empty);
    QVERIFY(m_engine == nullptr);
    QCOMPARE(m_session->Document().Count(), 0);
    QVERIFY(window->MenuAction(CommandId::Convert)->isEnabled());
}

// A deck the user chose that the office cannot read is the deck's fault: after its message the
// empty window takes another deck. A failure of the program's own (the office will not start)
// still ends it.
void ConvertDeckTest::refusedDeck_data()
{
    QTest::addColumn<OfficeStatus>("status");
    QTest::addColumn<int>("message");
    QTest::addColumn<bool>("programEnds");
    QTest::newRow("damaged") << OfficeStatus::Refused << 188 << false;
    QTest::newRow("not a presentation") << OfficeStatus::NotAPresentation << 1330 << false;
    QTest::newRow("the office crashes on it") << OfficeStatus::Crashed << 1122 << false;
    QTest::newRow("the office stalls on it") << OfficeStatus::TimedOut << 1000 << false;
    QTest::newRow("the office cannot start") << OfficeStatus::CannotStart << 117 << true;
}

void ConvertDeckTest::refusedDeck()
{
    QFETCH(OfficeStatus, status);
    QFETCH(int, message);
    QFETCH(bool, programEnds);
    TestMessageSink sink(*m_session);
    auto window = MakeWindow();
    const QString title = window->windowTitle();
    m_openStatus = status;
    window->RunCommand(CommandId::Convert);
    QCOMPARE(sink.numbers(), QList<int>{message});
    QCOMPARE(m_session->State(), AppState::Empty);
    if (programEnds) {
        // Retried, since the window may close only after RunCommand has returned. The empty-window
        // checks below don't apply to a closed window.
        QTRY_VERIFY(!window->isVisible());
        return;
    }
    CheckEmptyWindow(*window, title);
    // ... and the next deck converts.
    m_openStatus = OfficeStatus::Ok;
    window->RunCommand(CommandId::Convert);
    QCOMPARE(m_session->State(), AppState::Unsaved);
    QCOMPARE(m_session->Document().Count(), m_slideCount);
    QVERIFY(window->isVisible());
}

void ConvertDeckTest::cancelWhileTheOfficeWorks()
{
    TestMessageSink sink(*m_session);
    auto window = MakeWindow();
    // Holds the scripted open until it is cancelled; otherwise the conversion could finish before
    // the timer finds the dialog.
    m_openWaitsForCancel = true;
    const QString title = window->windowTitle();
    // The user presses the progress dialog's Cancel once the office is reading the deck.
    bool pressed = false;
    // RunCommand returns only when the conversion is over, so the click has to come from a timer
    // served by the modal dialog's event loop.
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* progress = qobject_cast<KVCATDlg*>(QApplication::activeModalWidget());
        // Waits for the dialog, the engine and a begun open, so the cancel hits a working office
        // and not the preparations.
        if (!progress || !m_engine || m_engine->opens.load() == 0)
            return;
        QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
        pressed = true;
        poll.stop();
    });
    poll.start();
    window->RunCommand(CommandId::Convert);
    // Without this, an empty window could also mean that the conversion never got as far as the
    // dialog.
    QVERIFY(pressed);
    QVERIFY(sink.numbers().isEmpty());
    // Nothing was converted: back to the empty window, ready for another deck.
    CheckEmptyWindow(*window, title);
}

// A deck without slides is said so, by name, and leaves the window as it was: empty, ready for
// another deck, with nothing to save or clear.
void ConvertDeckTest::deckWithoutSlidesLeavesTheWindowEmpty()
{
    TestMessageSink sink(*m_session);
    auto window = MakeWindow();
    // The open itself still succeeds, so this takes another path than the refused decks.
    m_slideCount = 0;
    const QString title = window->windowTitle();
    window->RunCommand(CommandId::Convert);
    QCOMPARE(sink.shown().size(), 1);
    QVERIFY2(sink.shown().first().text.contains(QStringLiteral("quarterly.review.ppt")),
             qPrintable(sink.shown().first().text));
    CheckEmptyWindow(*window, title);
}

void ConvertDeckTest::noOfficeMeansNoConvertCommand_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QList<int>>("messages");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("not installed") << false << QString() << QList<int>{103} << false;
    QTest::newRow("too old") << true << QStringLiteral("6.4.7.2") << QList<int>{104} << false;
    QTest::newRow("accepted") << true << QStringLiteral("7.4.7.2") << QList<int>{} << true;
}

void ConvertDeckTest::noOfficeMeansNoConvertCommand()
{
    QFETCH(bool, installed);
    QFETCH(QString, version);
    QFETCH(QList<int>, messages);
    QFETCH(bool, enabled);
    TestMessageSink sink(*m_session);
    ScriptedOfficeEngine engine;
    engine.installed = installed;
    engine.version = version;
    // Runs before MakeWindow(), so the window is built on a session that already holds the check's
    // result.
    CheckOfficeAvailable(*m_session, engine);
    QCOMPARE(sink.numbers(), messages);
    auto window = MakeWindow();
    QCOMPARE(window->MenuAction(CommandId::Convert)->isEnabled(), enabled);
    QCOMPARE(window->ToolbarAction(CommandId::Convert)->isEnabled(), enabled);
}

// The tests show real widgets, which need a full QApplication.
KV_TEST_MAIN(ConvertDeckTest, QApplication)
#include "ConvertDeckTest.moc"
