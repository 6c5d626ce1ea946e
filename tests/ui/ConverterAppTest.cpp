#include "TestEnvironment.h"
#include "ui/ConverterApp.h"
#include "ui/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtConcurrent>

#include <csignal>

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

private:
    QProcess* StartCopy(const QString& log, const QStringList& options = {});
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
                   QStringList{QStringLiteral("--copy"), log, m_dir.path()} + options);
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
    const QString socket = QDir(m_dir.path()).filePath(SingleInstance::InstanceMarker());
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (QFile::exists(socket))
            return true;
        QThread::msleep(20);
    }
    return false;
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
    QVERIFY(!QFile::exists(QDir(m_dir.path()).filePath(SingleInstance::InstanceMarker())));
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
    SingleInstance first(folder.path());
    QVERIFY(first.Acquire());
    QWidget window;
    window.showMinimized();
    QVERIFY(window.isMinimized());

    // Before the window is published a later copy finds no one to hand over to.
    SingleInstance early(folder.path());
    QVERIFY(!early.Acquire());
    QVERIFY(window.isMinimized());

    first.PublishWindow(&window);
    // The later copy blocks while it asks, so it runs on a thread of its own here.
    QFuture<bool> second = QtConcurrent::run([&] { return SingleInstance(folder.path()).Acquire(); });
    QTRY_VERIFY(second.isFinished());
    QVERIFY(!second.result());
    QVERIFY(!window.isMinimized());
}

// One copy of the program whose outside steps only write their names to a log.
static int RunCopy(int argc, char* argv[])
{
    const QString log = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    QString failing, waitFor;
    for (int i = 4; i + 1 < argc; i += 2) {
        const QByteArray option(argv[i]);
        if (option == "--fail")
            failing = QString::fromLocal8Bit(argv[i + 1]);
        else if (option == "--wait-for")
            waitFor = QString::fromLocal8Bit(argv[i + 1]);
    }
    auto write = [log](const char* step) {
        QFile file(log);
        file.open(QIODevice::Append);
        file.write(QByteArray(step) + '\n');
    };
    ConverterApp app(argc, argv);
    StartupSteps steps;
    steps.loadLanguageLibrary = [&] { write("language"); };
    steps.loadSettings = [&] { write("settings"); return failing != QStringLiteral("settings"); };
    steps.createWorkingFolder = [&] { write("folder"); return failing != QStringLiteral("folder"); };
    steps.checkOfficeAvailable = [&] {
        // Holds start-up before the window, as a slow office check would.
        while (!waitFor.isEmpty() && !QFile::exists(waitFor))
            QThread::msleep(20);
        write("office");
    };
    steps.saveSettings = [&] { write("save settings"); };
    steps.unloadLanguageLibrary = [&] { write("unload language"); };
    steps.removeWorkingFolder = [&] { write("remove folder"); };
    return app.Run(steps, folder);
}

int main(int argc, char* argv[])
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
