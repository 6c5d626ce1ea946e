#include "ImageFixtures.h"
#include "TestEnvironment.h"
#include "app/Messages.h"
#include "ui/ConverterApp.h"
#include "ui/FirstCopy.h"
#include "document/Presentation.h"
#include "document/PresentationFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include <csignal>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Start-up and shutdown, watched from outside: the test runs copies of the program (this test
// binary in "copy" mode), each writing the steps it runs to a log file.
class ConverterAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondCopyHandsOver();
    void secondCopyBeforeFirstWindow();
    void workingFolderFailure();
    void settingsFailure();
    void secondCopyRestoresMinimisedWindow();
    void secondCopyHandsOverItsFiles();
    void filesWaitForTheFirstWindow();
    void firstCopyTakesItsFiles();
    void laterCopySaysWhenTheFirstDoesNotAnswer();
    void signalEndsAtOnceWithABoxOpen_data();
    void signalEndsAtOnceWithABoxOpen();

private:
    QProcess* StartCopy(const QString& log, const QStringList& options = {});
    // Two photos, named for the options of a copy that takes them: "--file PATH" each.
    QStringList PhotoOptions();
    static QStringList ReadLog(const QString& path);
    bool WaitForWindow(int ms = 10000) const;

    QTemporaryDir m_dir;
};

namespace {

const QStringList StartUpSteps{QStringLiteral("language"), QStringLiteral("settings"), QStringLiteral("folder"),
                               QStringLiteral("office")};
const QStringList ShutDownSteps{QStringLiteral("save settings"), QStringLiteral("unload language"),
                                QStringLiteral("remove folder")};

} // namespace

QProcess* ConverterAppTest::StartCopy(const QString& log, const QStringList& options)
{
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QCoreApplication::applicationFilePath(),
                   TestProgramArguments() + QStringList{QStringLiteral("--copy"), log, m_dir.path()}
                       + options);
    process->waitForStarted();
    return process;
}

QStringList ConverterAppTest::ReadLog(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool ConverterAppTest::WaitForWindow(int ms) const
{
    // The window is up once the copy listens for later copies.
    const QString socket = QDir(m_dir.path()).filePath(FirstCopy::InstanceMarker());
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (QFile::exists(socket))
            return true;
        QThread::msleep(20);
    }
    return false;
}

QStringList ConverterAppTest::PhotoOptions()
{
    QStringList options;
    for (const QString& name : {QStringLiteral("b.jpg"), QStringLiteral("a.jpg")}) {
        const QString path = m_dir.filePath(QStringLiteral("photos/") + name);
        QDir().mkpath(QFileInfo(path).path());
        if (!ImageFixtures::WriteFile(path, ImageFixtures::JpegBytes(QSize(320, 240), Qt::darkGreen)))
            return {};
        options << QStringLiteral("--file") << path;
    }
    return options;
}

void ConverterAppTest::secondCopyHandsOver()
{
    const QString firstLog = m_dir.filePath(QStringLiteral("first.log"));
    const QString secondLog = m_dir.filePath(QStringLiteral("second.log"));
    QProcess* first = StartCopy(firstLog);
    QVERIFY(WaitForWindow());
    QCOMPARE(ReadLog(firstLog), StartUpSteps);

    QProcess* second = StartCopy(secondLog);
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(ReadLog(secondLog).isEmpty());   // touched nothing
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(ReadLog(firstLog), StartUpSteps);

    // SIGTERM goes through the window's close: shutdown runs in full.
    ::kill(pid_t(first->processId()), SIGTERM);
    QVERIFY(first->waitForFinished(10000));
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(ReadLog(firstLog), StartUpSteps + ShutDownSteps);
    // The window is gone and with it what later copies look for.
    QVERIFY(!QFile::exists(QDir(m_dir.path()).filePath(FirstCopy::InstanceMarker())));
}

void ConverterAppTest::secondCopyBeforeFirstWindow()
{
    const QString firstLog = m_dir.filePath(QStringLiteral("slow.log"));
    const QString secondLog = m_dir.filePath(QStringLiteral("early.log"));
    const QString go = m_dir.filePath(QStringLiteral("go"));
    QFile::remove(go);
    QProcess* first = StartCopy(firstLog, {QStringLiteral("--wait-for"), go});
    QTRY_VERIFY(ReadLog(firstLog).contains(QStringLiteral("folder")));

    QProcess* second = StartCopy(secondLog);
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(ReadLog(secondLog).isEmpty());

    // An interrupt before the window is up closes it as soon as it is.
    ::kill(pid_t(first->processId()), SIGINT);
    QFile(go).open(QIODevice::WriteOnly);
    QVERIFY(first->waitForFinished(10000));
    QCOMPARE(ReadLog(firstLog), StartUpSteps + ShutDownSteps);
}

void ConverterAppTest::workingFolderFailure()
{
    const QString log = m_dir.filePath(QStringLiteral("nofolder.log"));
    QProcess* copy = StartCopy(log, {QStringLiteral("--fail"), QStringLiteral("folder")});
    QVERIFY(copy->waitForFinished(10000));
    // The settings read are written back; no window, and no folder to remove.
    QCOMPARE(ReadLog(log), (QStringList{QStringLiteral("language"), QStringLiteral("settings"),
                                        QStringLiteral("folder"), QStringLiteral("save settings"),
                                        QStringLiteral("unload language")}));
}

void ConverterAppTest::settingsFailure()
{
    const QString log = m_dir.filePath(QStringLiteral("nosettings.log"));
    QProcess* copy = StartCopy(log, {QStringLiteral("--fail"), QStringLiteral("settings")});
    QVERIFY(copy->waitForFinished(10000));
    QCOMPARE(ReadLog(log), (QStringList{QStringLiteral("language"), QStringLiteral("settings"),
                                        QStringLiteral("unload language")}));
}

void ConverterAppTest::secondCopyRestoresMinimisedWindow()
{
    QTemporaryDir folder;
    FirstCopy first(folder.path());
    QVERIFY(first.Acquire());
    QWidget window;
    window.showMinimized();
    QVERIFY(window.isMinimized());

    // Before the window is published a later copy finds no one to hand over to.
    FirstCopy early(folder.path());
    QVERIFY(!early.Acquire());
    QVERIFY(window.isMinimized());

    first.PublishWindow(&window);
    // The later copy blocks while it asks, so it runs on a thread of its own here.
    QFuture<bool> second = QtConcurrent::run([&] { return FirstCopy(folder.path()).Acquire(); });
    QTRY_VERIFY(second.isFinished());
    QVERIFY(!second.result());
    QVERIFY(!window.isMinimized());
}

namespace {

// A copy's voice: every message goes to its log, and a question is answered the way that lets
// the window close (No: nothing to save).
class LoggingMessageSink final : public MessageSink {
public:
    explicit LoggingMessageSink(std::function<void(const QByteArray&)> write) : m_write(std::move(write)) {}
    int Show(const QString&, const QString&, MessageStyle style, int helpContext) override
    {
        m_write("message " + QByteArray::number(helpContext));
        return style.buttons == MessageButtons::Ok || style.buttons == MessageButtons::OkCancel ? IDOK : IDNO;
    }

private:
    std::function<void(const QByteArray&)> m_write;
};

} // namespace

void ConverterAppTest::secondCopyHandsOverItsFiles()
{
    const QString firstLog = m_dir.filePath(QStringLiteral("taker.log"));
    const QString secondLog = m_dir.filePath(QStringLiteral("giver.log"));
    QProcess* first = StartCopy(firstLog);
    QVERIFY(WaitForWindow());

    const QStringList photos = PhotoOptions();
    QVERIFY(!photos.isEmpty());
    QProcess* second = StartCopy(secondLog, photos);
    QVERIFY(second->waitForFinished(20000));
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(ReadLog(secondLog).isEmpty());   // touched nothing, added nothing itself
    // The first copy took them as a drop on its empty window: a new presentation of two.
    QTRY_VERIFY_WITH_TIMEOUT(ReadLog(firstLog).contains(QStringLiteral("images 2")), 20000);

    ::kill(pid_t(first->processId()), SIGTERM);
    QVERIFY(first->waitForFinished(10000));
    // A signal asks nothing: the settings are written, and the working folder with the new
    // presentation's journal stays for the next start to offer.
    const QStringList log = ReadLog(firstLog);
    QCOMPARE(log.mid(log.size() - 3), QStringList{QStringLiteral("images 2")} + ShutDownSteps.mid(0, 2));
}

void ConverterAppTest::filesWaitForTheFirstWindow()
{
    const QString firstLog = m_dir.filePath(QStringLiteral("slowtaker.log"));
    const QString go = m_dir.filePath(QStringLiteral("go-files"));
    QFile::remove(go);
    QProcess* first = StartCopy(firstLog, {QStringLiteral("--wait-for"), go});
    QTRY_VERIFY(ReadLog(firstLog).contains(QStringLiteral("folder")));

    // A later copy with files does not give up on a first copy that has no window yet: only once
    // it is up can it take them.
    QProcess* second = StartCopy(m_dir.filePath(QStringLiteral("earlygiver.log")), PhotoOptions());
    QFile(go).open(QIODevice::WriteOnly);
    QVERIFY(second->waitForFinished(20000));
    QCOMPARE(second->exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(ReadLog(firstLog).contains(QStringLiteral("images 2")), 20000);

    ::kill(pid_t(first->processId()), SIGTERM);
    QVERIFY(first->waitForFinished(10000));
}

void ConverterAppTest::firstCopyTakesItsFiles()
{
    const QString log = m_dir.filePath(QStringLiteral("alone.log"));
    QProcess* copy = StartCopy(log, PhotoOptions());
    QTRY_VERIFY_WITH_TIMEOUT(ReadLog(log).contains(QStringLiteral("images 2")), 20000);
    ::kill(pid_t(copy->processId()), SIGTERM);
    QVERIFY(copy->waitForFinished(10000));
    QVERIFY(ReadLog(log).endsWith(ShutDownSteps.at(1)));
}

void ConverterAppTest::signalEndsAtOnceWithABoxOpen_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("withImages");
    QTest::newRow("SIGTERM, an unsaved presentation") << SIGTERM << true;
    QTest::newRow("SIGHUP, an unsaved presentation") << SIGHUP << true;
    QTest::newRow("SIGINT, the empty window") << SIGINT << false;
}

// A logout's SIGTERM while a message box waits for its OK: the program ends within 2 s instead
// of holding the logout, writes its settings, and keeps the working folder only when it holds
// unsaved work, whose journal the next start offers back.
void ConverterAppTest::signalEndsAtOnceWithABoxOpen()
{
    QFETCH(int, signal);
    QFETCH(bool, withImages);
    const QString log = m_dir.filePath(QStringLiteral("box-%1.log").arg(QString::fromLatin1(QTest::currentDataTag()).left(6)));
    QStringList options{QStringLiteral("--box"), QStringLiteral("1")};
    if (withImages)
        options += PhotoOptions();
    QProcess* copy = StartCopy(log, options);
    const qint64 pid = copy->processId();
    QTRY_VERIFY_WITH_TIMEOUT(ReadLog(log).contains(QStringLiteral("box")), 20000);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(::kill(pid_t(pid), signal), 0);
    QVERIFY(copy->waitForFinished(10000));
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy->exitCode(), 0);
    const QStringList steps = ReadLog(log);
    QVERIFY2(!steps.contains(QStringLiteral("box answered")), qPrintable(steps.join(u',')));
    QCOMPARE(steps.mid(steps.indexOf(QStringLiteral("box")) + 1),
             withImages ? ShutDownSteps.mid(0, 2) : ShutDownSteps);
    if (withImages) {
        const QString working = m_dir.filePath(QStringLiteral("working-%1").arg(pid));
        const QStringList plfs = QDir(working).entryList({QStringLiteral("*.plf")}, QDir::Files);
        QCOMPARE(plfs.size(), 1);
        Presentation journal;
        QVERIFY(ReadPresentationRecord(QDir(working).filePath(plfs.first()), journal));
        QCOMPARE(journal.Count(), 2);
    }
    QVERIFY(!QFile::exists(QDir(m_dir.path()).filePath(FirstCopy::InstanceMarker())));
}

void ConverterAppTest::laterCopySaysWhenTheFirstDoesNotAnswer()
{
    // A first copy that holds the lock and takes connections, but hangs: it never answers.
    FirstCopy first(m_dir.path());
    QVERIFY(first.Acquire());
    const int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(first.ServerName());
    QVERIFY(size_t(path.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    QCOMPARE(::bind(silent, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    QCOMPARE(::listen(silent, 8), 0);

    const QString log = m_dir.filePath(QStringLiteral("unanswered.log"));
    QProcess* later = StartCopy(log, PhotoOptions());
    QVERIFY(later->waitForFinished(20000));
    ::close(silent);
    QFile::remove(first.ServerName());
    // Not a silent success: the user is told, in the user's language, and the status says so.
    QCOMPARE(later->exitCode(), 1);
    QCOMPARE(ReadLog(log), (QStringList{QStringLiteral("language"), QStringLiteral("message 1143"),
                                        QStringLiteral("unload language")}));
}

// One copy of the program whose outside steps only write their names to a log; it also logs
// how many images its presentation holds whenever that changes.
static int RunCopy(int argc, char* argv[])
{
    const QString log = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    QString failing, waitFor;
    bool box = false;
    QStringList files;
    for (int i = 4; i + 1 < argc; i += 2) {
        const QByteArray option(argv[i]);
        if (option == "--fail")
            failing = QString::fromLocal8Bit(argv[i + 1]);
        else if (option == "--wait-for")
            waitFor = QString::fromLocal8Bit(argv[i + 1]);
        else if (option == "--file")
            files << QString::fromLocal8Bit(argv[i + 1]);
        else if (option == "--box")
            box = true;
    }
    auto write = [log](const QByteArray& step) {
        QFile file(log);
        file.open(QIODevice::Append);
        file.write(step + '\n');
    };
    ConverterApp app(argc, argv);
    LoggingMessageSink sink(write);
    app.CurrentSession().SetMessages(app.CurrentSession().Messages().To(sink));
    StartupSteps steps;
    steps.loadLanguageLibrary = [&] { write("language"); };
    steps.loadSettings = [&] { write("settings"); return failing != QStringLiteral("settings"); };
    steps.createWorkingFolder = [&] {
        write("folder");
        // A real folder of its own, so that files handed to the window can be added.
        const QString working = QDir(folder).filePath(QStringLiteral("working-%1").arg(QCoreApplication::applicationPid()));
        QDir().mkpath(working);
        app.CurrentSession().SetWorkingFolder(working);
        return failing != QStringLiteral("folder");
    };
    steps.checkOfficeAvailable = [&] {
        // Holds start-up before the window, as a slow office check would.
        while (!waitFor.isEmpty() && !QFile::exists(waitFor))
            QThread::msleep(20);
        write("office");
    };
    steps.saveSettings = [&] { write("save settings"); };
    steps.unloadLanguageLibrary = [&] { write("unload language"); };
    steps.removeWorkingFolder = [&] { write("remove folder"); };
    int images = 0;
    bool boxShown = false;
    QTimer watch;
    watch.callOnTimeout([&] {
        if (app.CurrentSession().Document().Count() != images) {
            images = app.CurrentSession().Document().Count();
            write("images " + QByteArray::number(images));
        }
        // With --box, a real message box waits for its OK once the files are in.
        const AppState settled = files.isEmpty() ? AppState::Empty : AppState::Unsaved;
        if (box && !boxShown && app.Window() && images == files.size() && app.CurrentSession().State() == settled) {
            boxShown = true;
            QMessageBox held(QMessageBox::Information, QStringLiteral("Korvantaplex"), QStringLiteral("held"),
                             QMessageBox::Ok, app.Window());
            write("box");
            held.exec();
            write("box answered");
        }
    });
    watch.start(20);
    return app.Run(steps, folder, files);
}

KV_TEST_ENTRY(ConverterAppTest)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--copy")
        return RunCopy(argc, argv);
    TestEnvironment environment;
    QApplication app(argc, argv);
    ConverterAppTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "ConverterAppTest.moc"
