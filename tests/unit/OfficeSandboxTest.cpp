/*
 * Runs shell commands through OfficeProcess, bare and wrapped in the command line that
 * OfficeSandbox builds, and judges them by the result file they leave in a job folder. The rows of
 * walls_data() drive walls(), which sets up a local server and two sibling folders, then runs the
 * probe outside first and inside second. The remaining tests ask about a sandbox program that does
 * not exist, and start a script installed in the test's own temporary folder. They share m_dir, so
 * leftovers of one row or pass are removed before the next run.
 */
#include "LocalWebServer.h"
#include "LoggedMessages.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "app/TextTable.h"
#include "conversion/OfficeProcess.h"
#include "conversion/OfficeSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The walls the office runs within, tried with a shell in place of the office: each probe is
// run once in the sandbox and once without it, so a wall that is missing shows.
class OfficeSandboxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void walls_data();
    void walls();
    void missingSandboxIsFoundOnce();
    void programInstalledBelowTmpRuns();

private:
    // Qt creates this below the system's temporary folder, usually /tmp, which is the case
    // programInstalledBelowTmpRuns() is about.
    QTemporaryDir m_dir;
};

void OfficeSandboxTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A skip in initTestCase() makes Qt Test skip the test functions too, so none of them has to
    // ask again.
    if (!OfficeSandbox::Default().Works())
        QSKIP("bubblewrap cannot make a sandbox on this machine");
}

void OfficeSandboxTest::walls_data()
{
    QTest::addColumn<QString>("probe");   // a shell command; "ok" is printed when it works
    QTest::addColumn<qint64>("memoryBytes");
    QTest::addColumn<bool>("worksInside");
    // $OUTSIDE is a folder of the test beside the job folder, $JOB the job folder.
    QTest::newRow("web server on this machine") << QStringLiteral(
        "perl -MIO::Socket::INET -e 'IO::Socket::INET->new(PeerAddr => \"127.0.0.1:$ENV{PORT}\") or exit 1'") << qint64(0) << false;
    QTest::newRow("write beside the job folder") << QStringLiteral("echo x > \"$OUTSIDE/written\"") << qint64(0) << false;
    QTest::newRow("read beside the job folder") << QStringLiteral("cat \"$OUTSIDE/secret.png\" >/dev/null") << qint64(0)
                                                << false;
    QTest::newRow("write in the job folder") << QStringLiteral("echo x > \"$JOB/written\"") << qint64(0) << true;
    QTest::newRow("fonts are there") << QStringLiteral("fc-list | grep -q .") << qint64(0) << true;
    // Counts the numbered folders of /proc, one per visible process. The machine itself must show
    // at least ten, or the run outside fails.
    QTest::newRow("see the other processes") << QStringLiteral("[ $(ls -d /proc/[0-9]* | wc -l) -ge 10 ]") << qint64(0)
                                             << false;
    // dd takes its whole block as one buffer, so bs=300M asks for 300 MiB at once against a limit
    // of 268435456 bytes. The qint64 cast matches the column's type, which Qt Test insists on.
    QTest::newRow("300 MiB within 256 MiB") << QStringLiteral("dd if=/dev/zero of=/dev/null bs=300M count=1 2>/dev/null")
                                            << qint64(256) * 1024 * 1024 << false;
}

void OfficeSandboxTest::walls()
{
    QFETCH(QString, probe);
    QFETCH(qint64, memoryBytes);
    QFETCH(bool, worksInside);
    LocalWebServer server("x", "text/plain");
    QVERIFY(server.Port() > 0);
    const QString job = m_dir.filePath(QStringLiteral("job"));
    const QString outside = m_dir.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(job) && QDir().mkpath(outside));
    QFile secret(outside + QStringLiteral("/secret.png"));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();

    // Outside goes first: it proves that the probe can work on this machine, so that a "no" from
    // inside is the sandbox's doing.
    for (const bool sandboxed : {false, true}) {
        // The folders outlive a pass and a row. A stale "ok" would be read as this run's answer,
        // and the file written from outside would look like a breach in the pass that follows.
        QFile::remove(job + QStringLiteral("/result"));
        QFile::remove(job + QStringLiteral("/written"));
        QFile::remove(outside + QStringLiteral("/written"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PORT"), QString::number(server.Port()));
        environment.insert(QStringLiteral("JOB"), job);
        environment.insert(QStringLiteral("OUTSIDE"), outside);
        // The if turns a failing probe into the word "no", so the shell still ends normally and
        // the outcome below is Finished either way.
        const QStringList arguments = {QStringLiteral("-c"),
                                       QStringLiteral("if ") + probe + QStringLiteral("; then echo ok > \"$JOB/result\"; "
                                                                                      "else echo no > \"$JOB/result\"; fi")};
        const QString shell = QStringLiteral("/bin/bash");
        QStringList command = QStringList{shell} + arguments;
        if (sandboxed)
            command = OfficeSandbox::Default().Command(shell, arguments, {job}, job);
        // Both forms of the command carry the program first; what remains is its argument list.
        const QString program = command.takeFirst();
        OfficeProcess::Limits limits;
        // The limit applies inside only, so the 300 MiB probe succeeds outside and fails under the
        // limit.
        limits.memoryBytes = sandboxed ? memoryBytes : 0;
        const WorkerStatusFlag running(WorkerStatus::Running);
        const OfficeProcess::Result result = OfficeProcess::Run(program, command, environment, job, limits, running);
        QCOMPARE(result.outcome, OfficeProcess::Outcome::Finished);
        const QByteArray said = ReadBytes(job + QStringLiteral("/result")).trimmed();
        // Outside, "ok" is expected whatever the row says. For "write beside the job folder" that
        // makes "ok" in the first pass and "no" in the second.
        const QByteArray expected = !sandboxed || worksInside ? "ok" : "no";
        QVERIFY2(said == expected, qPrintable((sandboxed ? QStringLiteral("inside: ") : QStringLiteral("outside: "))
                                              + QString::fromLatin1(said)));
        // Looks at the real folder as well, since the shell's own word does not show what reached
        // the disk.
        if (sandboxed)
            QVERIFY(!QFile::exists(outside + QStringLiteral("/written")));
        // The count runs over both passes: the first brings it to 1 and the second must leave it
        // there. It is polled because the server may notice a connection after the shell has
        // ended.
        if (probe.contains(QStringLiteral("PORT")))
            QTRY_COMPARE(server.Connections(), 1);   // the one from outside only
    }
}

void OfficeSandboxTest::missingSandboxIsFoundOnce()
{
    // Found out once; the conversions that go without it say so (the engine's tests).
    const OfficeSandbox missing(m_dir.filePath(QStringLiteral("nowhere/bwrap")));
    // Nothing creates the folder "nowhere" in m_dir, so this program is absent whatever the
    // machine has installed.
    QVERIFY(!missing.Works());
    QVERIFY(!missing.Usable());
    QVERIFY(!OfficeSandbox(QString()).Usable());
    QVERIFY(!TextTable::BuiltIn()->Text(1120).isEmpty());
}

// An installation below /tmp (an unpacked package, a build folder there) is not hidden by the
// sandbox's fresh /tmp: its program runs.
void OfficeSandboxTest::programInstalledBelowTmpRuns()
{
    const QString job = m_dir.filePath(QStringLiteral("installed-job"));
    const QString program = m_dir.filePath(QStringLiteral("installed/lib/run"));
    QVERIFY(QDir().mkpath(job) && QDir().mkpath(QFileInfo(program).absolutePath()));
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho ok > \"$1/result\"\n");
    // Closed before it is run, because Linux refuses to execute a file that is still open for
    // writing.
    script.close();
    // A newly written file has no execute permission, and without it the script could not be
    // started by its path.
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // The job folder goes in three times: as the script's $1, as the one entry of the folder list,
    // and as the last argument, as in walls().
    QStringList command = OfficeSandbox::Default().Command(program, {job}, {job}, job);
    const QString bwrap = command.takeFirst();
    const WorkerStatusFlag running(WorkerStatus::Running);
    const OfficeProcess::Result result = OfficeProcess::Run(bwrap, command, QProcessEnvironment::systemEnvironment(),
                                                            job, OfficeProcess::Limits(), running);
    QCOMPARE(result.outcome, OfficeProcess::Outcome::Finished);
    QCOMPARE(ReadBytes(job + QStringLiteral("/result")).trimmed(), QByteArray("ok"));
}

KV_TEST_MAIN(OfficeSandboxTest, QCoreApplication)
#include "OfficeSandboxTest.moc"
