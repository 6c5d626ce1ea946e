/*
 * Opens small decks with LibreOfficeEngine and checks the status, the slides, how the office was
 * started and what it left behind. A shell script takes the office's place: a test picks its
 * behaviour through KV_FAKE_ variables, which the started process inherits, then reads back the
 * files it wrote. PDF decks need no office, and the checks on drawing and page time use them.
 * Environment, log files and the office profile are shared by the whole run. init() clears most
 * logs and puts the mode back to "nothing" before each row, so a test sets its mode after it.
 */
#include "LoggedMessages.h"
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "ScopedTmpfs.h"
#include "TestPdf.h"
#include "app/FolderLock.h"
#include "session/Session.h"
#include "app/TextTable.h"
#include "conversion/LibreOfficeEngine.h"
#include "conversion/OfficeJobFolder.h"
#include "conversion/OfficeProcess.h"
#include "conversion/OfficeProfile.h"
#include "conversion/OfficeSandbox.h"
#include "session/OfficeVersionCheck.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <thread>

namespace {

// Stands in for the office's start program: logs its arguments and environment, then does what
// KV_FAKE_MODE says. "hang" starts a child that ignores SIGTERM, the way a stuck office helper
// would, and records the pids of both. "slow" works (uses the processor) for two seconds before
// it writes the PDF; "spin" works forever. "ranges" notes the page range it was asked for and
// its profile in the log's ".ranges" file, and writes KV_FAKE_PDF_DIR/<range>.pdf when there is
// one ("all" without a range).
const char kFakeOffice[] = R"sh(#!/bin/sh
printf '%s\n' "$@" > "$KV_FAKE_LOG"
echo "TMPDIR=$TMPDIR" >> "$KV_FAKE_LOG"
echo "PWD=$(pwd)" >> "$KV_FAKE_LOG"
echo "SAL_ENABLE_FILE_LOCKING=$SAL_ENABLE_FILE_LOCKING" >> "$KV_FAKE_LOG"
echo "GLIBC_TUNABLES=$GLIBC_TUNABLES" >> "$KV_FAKE_LOG"
echo "RUN=$0" >> "$KV_FAKE_LOG.runs"
out=; prev=; for a in "$@"; do [ "$prev" = --outdir ] && out=$a; prev=$a; done
ms() { echo $(( $(date +%s%N) / 1000000 )); }
case "$KV_FAKE_MODE" in
  pdf) cp "$KV_FAKE_PDF" "$out/input.pdf" ;;
  restart) if [ -f "$KV_FAKE_LOG.restarted" ]; then cp "$KV_FAKE_PDF" "$out/input.pdf"
           else touch "$KV_FAKE_LOG.restarted"; exit 81; fi ;;
  slow) end=$(( $(ms) + 2000 )); while [ $(ms) -lt $end ]; do :; done; cp "$KV_FAKE_PDF" "$out/input.pdf" ;;
  spin) while :; do :; done ;;
  version) echo "LibreOffice 7.6.1.2 60(Build:2)" ;;
  garbage) echo "not a pdf" > "$out/input.pdf" ;;
  fail) exit 3 ;;
  crash) kill -SEGV $$ ;;
  # The buffer is filled and then held while the write into the pipe waits for sleep: the
  # engine's look at the memory in use sees it however fast the machine is.
  memory) dd if=/dev/zero bs="$KV_FAKE_BUFFER" count=1 2>/dev/null | sleep 1 ;;
  fill) head -c 4M /dev/zero > "$out/input.pdf" ;;
  nothing) exit 0 ;;
  ranges)
    range=$(printf '%s' "$*" | sed -n 's/.*"PageRange":{"type":"string","value":"\([0-9-]*\)"}.*/\1/p')
    [ -n "$range" ] || range=all
    profile=; for a in "$@"; do case "$a" in -env:UserInstallation=*) profile=$a ;; esac; done
    echo "$range $profile" >> "$KV_FAKE_LOG.ranges"
    [ -f "$KV_FAKE_PDF_DIR/$range.pdf" ] && cp "$KV_FAKE_PDF_DIR/$range.pdf" "$out/input.pdf" ;;
  hang) (trap '' TERM; sleep 60) & echo $! > "$KV_FAKE_PIDS"; echo $$ >> "$KV_FAKE_PIDS"; wait ;;
esac
exit 0
)sh";

// Limits short enough for a test; a tick of processor time counts as work.
OfficeProcess::Limits ShortLimits(int ceilingMs)
{
    // Only the ceiling varies between callers. The idle limit of 700 ms lies under the two seconds
    // the script works in "slow" mode and far under the minute its helper sleeps in "hang" mode,
    // so the two modes come out differently.
    OfficeProcess::Limits limits;
    limits.idleMs = 700;
    limits.ceilingMs = ceilingMs;
    limits.progressCpuMs = 10;
    limits.killGraceMs = 300;
    limits.msPerSlide = 1000;
    return limits;
}

// Reads the state letter from the process's stat file under /proc. The name before it stands in
// parentheses and may hold a ')' itself, so the last one is searched: in "123 (sh) S 1" it is at
// index 7 and the letter at 9. A zombie (Z) counts as ended, because it only waits for its parent
// to collect it. No such file means no such process.
bool ProcessAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() && line.at(close + 2) != 'Z';
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot named like another
// with _data added gives it its rows. The order matters here: versionReadFromTheInstallation()
// puts a registry beside the script and takes it away again before versionAskedOfTheOffice() needs
// it gone.
class OfficeEngineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void parseOfficeVersion_data();
    void parseOfficeVersion();
    void startupCheck_data();
    void startupCheck();
    void versionReadFromTheInstallation();
    void versionAskedOfTheOffice();

    void openOutcomes_data();
    void openOutcomes();
    void emptyDeckNeverStartsTheOffice();
    void officeRunsPrivatelyAndLeavesNothing();
    void officeBinaryStartsWithoutTheLauncher_data();
    void officeBinaryStartsWithoutTheLauncher();
    void limitsEndOnlyAStuckOffice_data();
    void limitsEndOnlyAStuckOffice();
    void cancelEndsTheWholeGroup();
    void pdfDeckNeedsNoOffice();
    void rendererDiagnosticsStayOffTheTerminal();
    void slowPdfPageIsEndedInTime_data();
    void slowPdfPageIsEndedInTime();
    void slidesDrawnAtExactlyTheExportSize_data();
    void slidesDrawnAtExactlyTheExportSize();
    void profileIsSeededOnce();
    void memoryBoundIsToldApart_data();
    void memoryBoundIsToldApart();
    void temporaryFolderFaults_data();
    void temporaryFolderFaults();
    void abandonedJobFoldersAreRemoved();
    void withoutASandboxTheOfficeStillRuns_data();
    void withoutASandboxTheOfficeStillRuns();
    void warmUpPreparesEveryProfileOfThePool();
    void manySlidesAreSplitOverOffices_data();
    void manySlidesAreSplitOverOffices();

private:
    QString WriteDeck(const QString& name, const QByteArray& bytes);
    QStringList LogLines() const;
    QList<qint64> PidsWritten() const;

    // Lives as long as the test object, so decks, logs and profiles written by one test are still
    // there in the next.
    QTemporaryDir m_dir;
    QString m_program;
    QString m_profile;
};

// A scripted answer to the version check.
class VersionOnlyEngine final : public OfficeEngine {
public:
    VersionOnlyEngine(bool installed, QString version) : m_installed(installed), m_version(std::move(version)) {}
    bool IsInstalled() override { return m_installed; }
    QString VersionText() override { return m_version; }
    OfficeStatus Open(const QString&, const WorkerStatusFlag&) override { return OfficeStatus::Refused; }
    int SlideCount() const override { return 0; }
    QSizeF SlideSize(int) const override { return QSizeF(); }
    QImage ExportSlide(int, const QSize&) const override { return QImage(); }
    void Close() override {}

private:
    bool m_installed;
    QString m_version;
};

// Writes the script to office/program/soffice and exports the two paths it writes to. The other
// log names are made from KV_FAKE_LOG by adding .runs, .restarted or .ranges.
void OfficeEngineTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_program = m_dir.filePath(QStringLiteral("office/program/soffice"));
    QVERIFY(QDir().mkpath(QFileInfo(m_program).absolutePath()));
    QFile script(m_program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(kFakeOffice);
    // Linux will not run a file that is still open for writing, and closing also brings the
    // buffered text into the file.
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // A space in the profile path: the office needs it encoded in its URL.
    m_profile = m_dir.filePath(QStringLiteral("cache dir/office-profile"));
    qputenv("KV_FAKE_LOG", m_dir.filePath(QStringLiteral("log")).toLocal8Bit());
    qputenv("KV_FAKE_PIDS", m_dir.filePath(QStringLiteral("pids")).toLocal8Bit());
}

// Qt Test calls this before every test and every data row. The logs must go because an absent one
// is what proves that the office was not started, and a leftover log.restarted would make the
// "restart" mode deliver its PDF on the first start. log.ranges is not cleared here: the two tests
// that read it remove it themselves.
void OfficeEngineTest::init()
{
    QFile::remove(m_dir.filePath(QStringLiteral("log")));
    QFile::remove(m_dir.filePath(QStringLiteral("log.runs")));
    QFile::remove(m_dir.filePath(QStringLiteral("log.restarted")));
    QFile::remove(m_dir.filePath(QStringLiteral("pids")));
    qputenv("KV_FAKE_MODE", "nothing");
}

// Replaces a file of the same name and returns its full path, or an empty string when it could not
// be opened or took fewer bytes than given. The file is closed when the function returns, so the
// engine finds it whole.
QString OfficeEngineTest::WriteDeck(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// One element for each argument in the order given, then the environment as NAME=value lines. The
// script starts its log afresh at each run, so this shows the last start only; an empty list means
// that no office ran since init().
QStringList OfficeEngineTest::LogLines() const
{
    QFile log(m_dir.filePath(QStringLiteral("log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The process numbers noted in "hang" mode, first the helper's and then the script's own. An empty
// list means that nothing was written yet.
QList<qint64> OfficeEngineTest::PidsWritten() const
{
    QFile file(m_dir.filePath(QStringLiteral("pids")));
    QList<qint64> pids;
    if (!file.open(QIODevice::ReadOnly))
        return pids;
    // Only lines that end: the script may be writing the next one right now.
    const QList<QByteArray> lines = file.readAll().split('\n');
    // split() leaves whatever follows the last newline as its final piece, and the loop stops
    // before it: "412\n41" gives 412 alone, "412\n413\n" gives both.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        bool ok = false;
        const qint64 pid = lines.at(i).toLongLong(&ok);
        if (ok)
            pids.append(pid);
    }
    return pids;
}

void OfficeEngineTest::parseOfficeVersion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVersionNumber>("expected");
    QTest::newRow("four parts") << QStringLiteral("7.4.7.2") << QVersionNumber({7, 4, 7, 2});
    QTest::newRow("two-digit minor, not 7.1") << QStringLiteral("7.10.1") << QVersionNumber(7, 10, 1);
    QTest::newRow("year numbering") << QStringLiteral("24.2") << QVersionNumber(24, 2);
    QTest::newRow("trailing text") << QStringLiteral(" 6.4.7.2 40(Build:2)") << QVersionNumber({6, 4, 7, 2});
    QTest::newRow("no number") << QStringLiteral("LibreOffice") << QVersionNumber();
    QTest::newRow("empty") << QString() << QVersionNumber();
}

void OfficeEngineTest::parseOfficeVersion()
{
    QFETCH(QString, text);
    QFETCH(QVersionNumber, expected);
    QCOMPARE(ParseOfficeVersion(text), expected);
}

void OfficeEngineTest::startupCheck_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("available");
    // The numbers of the messages shown, in order: 103 for no office, 104 for one that is too old
    // or whose version cannot be read.
    QTest::addColumn<QList<int>>("messages");
    QTest::newRow("not installed") << false << QString() << false << QList<int>{103};
    QTest::newRow("7.0 is the oldest accepted") << true << QStringLiteral("7.0.0.3") << true << QList<int>{};
    QTest::newRow("current") << true << QStringLiteral("7.4.7.2") << true << QList<int>{};
    QTest::newRow("newer numbering") << true << QStringLiteral("24.8.1") << true << QList<int>{};
    QTest::newRow("too old") << true << QStringLiteral("6.4.7.2") << false << QList<int>{104};
    QTest::newRow("unreadable counts as 0.0") << true << QString() << false << QList<int>{104};
}

void OfficeEngineTest::startupCheck()
{
    QFETCH(bool, installed);
    QFETCH(QString, version);
    QFETCH(bool, available);
    QFETCH(QList<int>, messages);
    Session session;
    TestMessageSink sink(session);
    // Starts as the opposite of what is expected, so the check passes only if the function writes
    // the flag in both directions.
    session.PowerPointAvailable = !available;
    VersionOnlyEngine engine(installed, version);
    QCOMPARE(CheckOfficeAvailable(session, engine), available);
    QCOMPARE(session.PowerPointAvailable, available);
    QCOMPARE(sink.numbers(), messages);
}

void OfficeEngineTest::versionReadFromTheInstallation()
{
    // The registry beside the program answers without starting the office.
    const QString registry = m_dir.filePath(QStringLiteral("office/share/registry/main.xcd"));
    QVERIFY(QDir().mkpath(QFileInfo(registry).absolutePath()));
    QFile file(registry);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The plain ooSetupVersion comes first with a shorter number, and its name is the beginning of
    // the one wanted. A search that stopped at that name would answer 7.3 instead of 7.3.1.5. The
    // line breaks round the second value have to be passed over as well.
    file.write("<oor:component-data><prop oor:name=\"ooSetupVersion\"><value>7.3</value></prop>"
               "<prop oor:name=\"ooSetupVersionAboutBox\">\n <value>7.3.1.5</value>\n</prop>"
               "</oor:component-data>");
    file.close();
    LibreOfficeEngine engine(m_program, m_profile);
    engine.SetSandbox(OfficeSandbox::None());
    QVERIFY(engine.IsInstalled());
    QCOMPARE(engine.VersionText(), QStringLiteral("7.3.1.5"));
    QVERIFY(LogLines().isEmpty());
    // The next test needs an installation without a registry; with this file left there the office
    // would not be asked.
    QFile::remove(registry);

    // This machine's office, found through the start program's link, without starting it.
    if (!LibreOfficeEngine::FindProgram().isEmpty()) {
        QElapsedTimer timer;
        timer.start();
        const QString installed = LibreOfficeEngine::ReadInstalledVersion(LibreOfficeEngine::FindProgram());
        QVERIFY2(ParseOfficeVersion(installed) >= MinimumOfficeVersion, qPrintable(installed));
        // The time bound is the only sign here that the real office was not started, as it writes
        // no log.
        QVERIFY(timer.elapsed() < 2000);
    }

    LibreOfficeEngine missing(m_dir.filePath(QStringLiteral("nowhere/soffice")), m_profile);
    QVERIFY(!missing.IsInstalled());
    QVERIFY(missing.VersionText().isEmpty());
}

void OfficeEngineTest::versionAskedOfTheOffice()
{
    // No registry beside the program: the office itself is asked.
    qputenv("KV_FAKE_MODE", "version");
    LibreOfficeEngine engine(m_program, m_profile);
    engine.SetSandbox(OfficeSandbox::None());
    QCOMPARE(engine.VersionText(), QStringLiteral("7.6.1.2"));
    QCOMPARE(LogLines().value(0), QStringLiteral("--version"));

    // An office that hangs on the question holds up the start only briefly and is ended whole.
    init();
    // Set after init(), which has put the mode back to "nothing" and cleared the log and process
    // numbers of the first half.
    qputenv("KV_FAKE_MODE", "hang");
    engine.SetLimits(ShortLimits(60000));
    QCOMPARE(engine.VersionText(), QString());
    const QList<qint64> pids = PidsWritten();
    // Both must be gone: the helper ignores SIGTERM, so ending only the script, or sending no
    // stronger signal, would leave it running for its full minute.
    QCOMPARE(pids.size(), 2);
    for (qint64 pid : pids)
        QVERIFY2(!ProcessAlive(pid), qPrintable(QString::number(pid)));
}

void OfficeEngineTest::openOutcomes_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("creator");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("slides");
    QTest::newRow("presentation PDF") << QByteArray("pdf") << QByteArray("Impress") << int(OfficeStatus::Ok) << 3;
    QTest::newRow("a text document, not a presentation") << QByteArray("pdf") << QByteArray("Writer")
                                                          << int(OfficeStatus::Refused) << 0;
    QTest::newRow("output poppler cannot read") << QByteArray("garbage") << QByteArray() << int(OfficeStatus::Refused) << 0;
    // The script's exit code makes the difference between this row and the next: 0 without a PDF
    // blames the deck, 3 without one says that the office did not get going.
    QTest::newRow("ends well without output") << QByteArray("nothing") << QByteArray() << int(OfficeStatus::Refused) << 0;
    QTest::newRow("dies without output") << QByteArray("fail") << QByteArray() << int(OfficeStatus::CannotStart) << 0;
    // The first start exits with 81 and leaves a mark, the second finds the mark and makes the
    // PDF. Open has to start the office again by itself to get there.
    QTest::newRow("asks to be started again") << QByteArray("restart") << QByteArray("Impress") << int(OfficeStatus::Ok) << 3;
    QTest::newRow("crashes on the deck") << QByteArray("crash") << QByteArray() << int(OfficeStatus::Crashed) << 0;
}

void OfficeEngineTest::openOutcomes()
{
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, creator);
    QFETCH(int, expected);
    QFETCH(int, slides);
    // Three pages, the last one upright, so that the size asked of slide 3 below can belong to no
    // other page.
    const QString pdf = WriteDeck(QStringLiteral("made.pdf"),
                                  MakeTestPdf({{720, 540}, {720, 540}, {540, 720}}, creator));
    qputenv("KV_FAKE_PDF", pdf.toLocal8Bit());
    qputenv("KV_FAKE_MODE", mode);
    // The script never looks into the deck, so any bytes will do, but there must be some: an empty
    // deck is refused before the office is started.
    const QString deck = WriteDeck(QStringLiteral("talk.ppt"), QByteArray(4096, 'x'));
    LibreOfficeEngine engine(m_program, m_profile);
    engine.SetSandbox(OfficeSandbox::None());
    WorkerStatusFlag status(WorkerStatus::Running);
    QCOMPARE(int(engine.Open(deck, status)), expected);
    QCOMPARE(engine.SlideCount(), slides);
    if (slides) {
        QCOMPARE(engine.SlideSize(3), QSizeF(540, 720));
        QVERIFY(engine.SlideSize(4).isEmpty());
    }
    engine.Close();
    QCOMPARE(engine.SlideCount(), 0);
}

void OfficeEngineTest::emptyDeckNeverStartsTheOffice()
{
    const QString deck = WriteDeck(QStringLiteral("empty.ppt"), QByteArray());
    LibreOfficeEngine engine(m_program, m_profile);
    engine.SetSandbox(OfficeSandbox::None());
    WorkerStatusFlag status(WorkerStatus::Running);
    // Both a deck of no bytes and one that is not there end as Refused, and the log shows that the
    // script did not run for either.
    QCOMPARE(engine.Open(deck, status), OfficeStatus::Refused);
    QCOMPARE(engine.Open(m_dir.filePath(QStringLiteral("missing.ppt")), status), OfficeStatus::Refused);
    QVERIFY(LogLines().isEmpty());

    // No office at all: that is what is said (message 103 by the caller), not that slides go
    // through the export instead of the render worker.
    LibreOfficeEngine none(m_dir.filePath(QStringLiteral("nowhere/soffice")), m_profile);
    const QString deck2 = WriteDeck(QStringLiteral("some.ppt"), QByteArray(100, 'x'));
    g_logged.clear();
    QCOMPARE(none.Open(deck2, status), OfficeStatus::NotInstalled);
    QVERIFY2(g_logged.isEmpty(), qPrintable(g_logged.join(QLatin1Char('\n'))));
}

void OfficeEngineTest::officeRunsPrivatelyAndLeavesNothing()
{
    const QString pdf = WriteDeck(QStringLiteral("made.pdf"), MakeTestPdf({{720, 540}}, "Impress"));
    qputenv("KV_FAKE_PDF", pdf.toLocal8Bit());
    qputenv("KV_FAKE_MODE", "pdf");
    // A name that starts with "-" must reach the office as a file, never as an option.
    const QString deck = WriteDeck(QStringLiteral("-env:Evil=1 talk.PPT"), QByteArray(100, 'x'));
    LibreOfficeEngine engine(m_program, m_profile);
    engine.SetSandbox(OfficeSandbox::None());
    WorkerStatusFlag status(WorkerStatus::Running);
    QCOMPARE(engine.Open(deck, status), OfficeStatus::Ok);

    const QStringList log = LogLines();
    QVERIFY2(log.contains(QStringLiteral("--headless")), qPrintable(log.join(QLatin1Char(' '))));
    QVERIFY(log.contains(QStringLiteral("--norestore")));
    const QString profileArgument = QStringLiteral("-env:UserInstallation=")
        + QUrl::fromLocalFile(m_profile).toString(QUrl::FullyEncoded);
    QVERIFY(log.contains(profileArgument));
    QVERIFY(profileArgument.contains(QStringLiteral("%20")));
    QVERIFY(QFile::exists(m_profile + QStringLiteral("/user/registrymodifications.xcu")));
    // The script logs each argument on a line of its own, so the line after an option is its
    // value.
    const int convert = int(log.indexOf(QStringLiteral("--convert-to")));
    QVERIFY(convert >= 0);
    QVERIFY(log.at(convert + 1).startsWith(QStringLiteral("pdf:impress_pdf_Export:")));
    QVERIFY(log.at(convert + 1).contains(QStringLiteral("\"ExportHiddenSlides\"")));
    // The deck's own name does not reach the office: it sees a copy called in/input with the
    // ending in lower case. indexOf with a regular expression asks for a match of the whole line,
    // hence the leading .*
    const int input = int(log.indexOf(QRegularExpression(QStringLiteral(".*/in/input\\.ppt"))));
    QVERIFY2(input > 0, qPrintable(log.join(QLatin1Char('\n'))));
    QVERIFY(!log.join(QLatin1Char('\n')).contains(QStringLiteral("Evil")));

    // The job folder (working directory, TMPDIR, the copied deck) is gone afterwards.
    const QString jobFolder = log.at(input).section(QLatin1Char('/'), 0, -3);
    // The job folder is the logged input path without its last two parts: /tmp/job/in/input.ppt
    // gives /tmp/job. TMPDIR and PWD are as the script saw them while it ran.
    QVERIFY(log.contains(QStringLiteral("TMPDIR=") + jobFolder + QStringLiteral("/tmp")));
    QVERIFY(log.contains(QStringLiteral("PWD=") + jobFolder));
    QVERIFY(!QFileInfo::exists(jobFolder));
    QCOMPARE(engine.SlideCount(), 1);
}

void OfficeEngineTest::officeBinaryStartsWithoutTheLauncher_data()
{
    QTest::addColumn<bool>("binaryBeside");
    QTest::addColumn<QByteArray>("userTuning");
    QTest::addColumn<QString>("expectedTuning");
    QTest::newRow("binary beside the launcher") << true << QByteArray() << QStringLiteral("glibc.malloc.hugetlb=1");
    QTest::newRow("the user's allocator tuning stands") << true << QByteArray("glibc.malloc.arena_max=1")
                                                        << QStringLiteral("glibc.malloc.arena_max=1");
    QTest::newRow("launcher alone") << false << QByteArray() << QStringLiteral("glibc.malloc.hugetlb=1");
}

void OfficeEngineTest::officeBinaryStartsWithoutTheLauncher()
{
    QFETCH(bool, binaryBeside);
    QFETCH(QByteArray, userTuning);
    QFETCH(QString, expectedTuning);
    // An installation as packaged: program/soffice (the launcher script) beside program/soffice.bin,
    // started through a link in a bin folder.
    QTemporaryDir installation;
    QVERIFY(installation.isValid());
    const QString program = installation.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(program));
    QVERIFY(QDir().mkpath(installation.filePath(QStringLiteral("bin"))));
    const auto executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // The same script serves as launcher and as binary. It notes the path it was run by in
    // log.runs, which tells the two apart.
    QVERIFY(QFile::copy(m_program, program + QStringLiteral("/soffice")));
    QVERIFY(QFile::setPermissions(program + QStringLiteral("/soffice"), executable));
    if (binaryBeside) {
        QVERIFY(QFile::copy(m_program, program + QStringLiteral("/soffice.bin")));
        QVERIFY(QFile::setPermissions(program + QStringLiteral("/soffice.bin"), executable));
    }
    const QString link = installation.filePath(QStringLiteral("bin/soffice"));
    QVERIFY(QFile::link(program + QStringLiteral("/soffice"), link));

    const QString pdf = WriteDeck(QStringLiteral("made.pdf"), MakeTestPdf({{720, 540}}, "Impress"));
    qputenv("KV_FAKE_PDF", pdf.toLocal8Bit());
    qputenv("KV_FAKE_MODE", "pdf");
    // A row without a tuning of the user's leaves the variable unset, which is when the engine's
    // own value is expected.
    if (!userTuning.isEmpty())
        qputenv("GLIBC_TUNABLES", userTuning);
    const QString deck = WriteDeck(QStringLiteral("talk.ppt"), QByteArray(100, 'x'));
    LibreOfficeEngine engine(link, m_profile);
    engine.SetSandbox(OfficeSandbox::None());
    WorkerStatusFlag status(WorkerStatus::Running);
    const OfficeStatus opened = engine.Open(deck, status);
    // Taken back before the first check on the result, because a failed check returns at once and
    // would pass the setting on to later tests.
    qunsetenv("GLIBC_TUNABLES");
    QCOMPARE(opened, OfficeStatus::Ok);

    QFile runs(m_dir.filePath(QStringLiteral("log.runs")));
    QVERIFY(runs.open(QIODevice::ReadOnly));
    // Without a binary the link itself is started, not the file it points to.
    const QString started = binaryBeside ? program + QStringLiteral("/soffice.bin") : link;
    // The script appends here at every start, so comparing the whole file also shows that it was
    // started just once.
    QCOMPARE(QString::fromUtf8(runs.readAll()).trimmed(), QStringLiteral("RUN=") + started);
    const QStringList log = LogLines();
    QVERIFY(log.contains(QStringLiteral("SAL_ENABLE_FILE_LOCKING=1")));
    const int tuning = int(log.indexOf(QRegularExpression(QStringLiteral("^GLIBC_TUNABLES=.*"))));
    QVERIFY(tuning >= 0);
    QVERIFY2(log.at(tuning).contains(expectedTuning), qPrintable(log.at(tuning)));
}

void OfficeEngineTest::limitsEndOnlyAStuckOffice_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<int>("ceilingMs");
    QTest::addColumn<int>("slides");   // -1: the deck's length is not known
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("withinMs");
    // Two seconds of steady work outlast the idle limit many times over.
    QTest::newRow("slow but working") << QByteArray("slow") << 60000 << -1 << int(OfficeStatus::Ok) << 30000;
    QTest::newRow("slow, within its slides' time") << QByteArray("slow") << 60000 << 3 << int(OfficeStatus::Ok)
                                                 << 30000;
    QTest::newRow("hung, idle") << QByteArray("hang") << 60000 << -1 << int(OfficeStatus::TimedOut) << 30000;
    // The loop keeps using the processor, so the idle limit does not catch it and the ceiling of
    // 1500 ms has to.
    QTest::newRow("busy forever") << QByteArray("spin") << 1500 << -1 << int(OfficeStatus::TimedOut) << 30000;
    // Busy on a one-slide deck far past what a slide takes: ended long before the ceiling.
    QTest::newRow("busy forever, one slide") << QByteArray("spin") << 60000 << 1 << int(OfficeStatus::TimedOut)
                                             << 8000;
}

void OfficeEngineTest::limitsEndOnlyAStuckOffice()
{
    QFETCH(QByteArray, mode);
    QFETCH(int, ceilingMs);
    QFETCH(int, slides);
    QFETCH(int, expected);
    QFETCH(int, withinMs);
    const QString pdf = WriteDeck(QStringLiteral("made.pdf"), MakeTestPdf({{720, 540}}, "Impress"));
    qputenv("KV_FAKE_PDF", pdf.toLocal8Bit());
    qputenv("KV_FAKE_MODE", mode);
    const QString deck = WriteDeck(QStringLiteral("heavy.ppt"), QByteArray(100, 'x'));
    LibreOfficeEngine engine(m_program, m_profile);
    engine.SetSandbox(OfficeSandbox::None());
    engine.SetLimits(ShortLimits(ceilingMs));
    if (slides > 0)
        engine.ExpectSlides(slides);
    WorkerStatusFlag status(WorkerStatus::Running);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(int(engine.Open(deck, status)), expected);
    // An upper bound only: it tells a run that was ended from one that had to wait out the
    // helper's 60 seconds or the 60000 ms ceiling.
    QVERIFY2(timer.elapsed() < withinMs, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(engine.SlideCount(), expected == int(OfficeStatus::Ok) ? 1 : 0);
    if (mode == "hang") {
        const QList<qint64> pids = PidsWritten();
        QCOMPARE(pids.size(), 2);   // the script and its child that ignored SIGTERM
        for (qint64 pid : pids)
            QVERIFY2(!ProcessAlive(pid), qPrintable(QString::number(pid)));
    }
    // Logging is the first thing the script does, so the input path is known even for an office
    // that was killed. The job folder must be gone in that case too.
    const QString input = LogLines().filter(QStringLiteral("/in/input.ppt")).value(0);
    QVERIFY(!input.isEmpty());
    QVERIFY(!QFileInfo::exists(input.section(QLatin1Char('/'), 0, -3)));
}

void OfficeEngineTest::cancelEndsTheWholeGroup()
{
    qputenv("KV_FAKE_MODE", "hang");
    const QString deck = WriteDeck(QStringLiteral("slow.ppt"), QByteArray(100, 'x'));
    LibreOfficeEngine engine(m_program, m_profile);
    engine.SetSandbox(OfficeSandbox::None());
    engine.SetLimits(ShortLimits(60000));
    WorkerStatusFlag status(WorkerStatus::Running);
    // The office runs from a plain worker thread, as under the progress dialog; Cancel comes
    // from the GUI thread.
    OfficeStatus opened = OfficeStatus::Ok;
    QElapsedTimer timer;
    timer.start();
    // opened is a plain variable: the worker writes it, and it is read only after join().
    // Cancelling goes through the status flag, which both threads use while the office runs.
    std::thread worker([&] { opened = engine.Open(deck, status); });
    // Cancel once the office and its stuck helper both run.
    QDeadlineTimer limit(20000);
    // Two complete lines mean that both processes exist. The deadline keeps a script that never
    // got so far from holding this loop forever; the count checked after the join then reports it.
    while (PidsWritten().size() < 2 && !limit.hasExpired())
        QThread::msleep(5);
    status = WorkerStatus::CancelRequested;
    worker.join();
    QCOMPARE(opened, OfficeStatus::Cancelled);
    // The helper sleeps for a minute, so ending within ten seconds shows that it was killed and
    // not waited for.
    QVERIFY(timer.elapsed() < 10000);
    const QList<qint64> pids = PidsWritten();
    QCOMPARE(pids.size(), 2);
    for (qint64 pid : pids)
        QVERIFY(!ProcessAlive(pid));
    const QStringList log = LogLines();
    const QString input = log.filter(QStringLiteral("/in/input.ppt")).value(0);
    QVERIFY(!input.isEmpty());
    QVERIFY(!QFileInfo::exists(input.section(QLatin1Char('/'), 0, -3)));
}

void OfficeEngineTest::pdfDeckNeedsNoOffice()
{
    const QString deck = WriteDeck(QStringLiteral("handout.pdf"), MakeTestPdf({{720, 540}, {720, 540}}, "anything"));
    LibreOfficeEngine engine(m_dir.filePath(QStringLiteral("nowhere/soffice")), m_profile);
    WorkerStatusFlag status(WorkerStatus::Running);
    QCOMPARE(engine.Open(deck, status), OfficeStatus::Ok);
    QCOMPARE(engine.SlideCount(), 2);
    QVERIFY(LogLines().isEmpty());

    // Readers look for the header in the first 1024 bytes: what a mail program put before it stays.
    const QString prefixed
        = WriteDeck(QStringLiteral("prefixed.pdf"), QByteArray(1000, 'x') + MakeTestPdf({{720, 540}}, "anything"));
    // The header starts at offset 1000, within those 1024 bytes. The engine still holds the
    // previous deck: opening another replaces it, and the count goes from 2 to 1.
    QCOMPARE(engine.Open(prefixed, status), OfficeStatus::Ok);
    QCOMPARE(engine.SlideCount(), 1);
    QVERIFY(LogLines().isEmpty());

    const QString broken = WriteDeck(QStringLiteral("broken.pdf"), QByteArray("%PDF-1.4\nnothing else"));
    // A failed Open leaves no slides behind, not even those of the deck open before.
    QCOMPARE(engine.Open(broken, status), OfficeStatus::Refused);
    QCOMPARE(engine.SlideCount(), 0);
}

void OfficeEngineTest::slowPdfPageIsEndedInTime_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("a page over the time bound") << false;
    QTest::newRow("cancelled while a page is drawn") << true;
}

void OfficeEngineTest::slowPdfPageIsEndedInTime()
{
    QFETCH(bool, cancel);
    // The renderer draws a page that shows a large picture many times for minutes; in its
    // sandboxed worker it is ended when the page's time is up, or at once when cancelled.
    const QString deck = WriteDeck(QStringLiteral("slow.pdf"), SlowToDrawPdf(6000, 40));
    LibreOfficeEngine engine(m_dir.filePath(QStringLiteral("nowhere/soffice")), m_profile);
    OfficeProcess::Limits limits = engine.Limits();
    // When cancelling, the page's time is set to a minute so that it cannot be what ends the
    // drawing. Otherwise 700 ms must cut it off.
    limits.pageMs = cancel ? 60000 : 700;
    engine.SetLimits(limits);
    WorkerStatusFlag status(WorkerStatus::Running);
    QCOMPARE(engine.Open(deck, status), OfficeStatus::Ok);
    // A page drawn inside this process could not be cut off by ending a worker, so the test makes
    // sure of the worker first.
    QVERIFY(engine.PaintsWithRenderWorker());
    QElapsedTimer timer;
    timer.start();
    std::thread cancelling;
    if (cancel) {
        cancelling = std::thread([&status] {
            // Gives the drawing time to get under way, so that cancel strikes in the middle of a
            // page.
            QThread::msleep(300);
            status = WorkerStatus::CancelRequested;
        });
    }
    QVERIFY(engine.ExportSlide(1, QSize(1024, 768)).isNull());
    const qint64 took = timer.elapsed();
    if (cancelling.joinable())
        cancelling.join();
    QCOMPARE(engine.WaitForSlide(1), cancel ? OfficeStatus::Cancelled : OfficeStatus::PageTooSlow);
    // One second of slack over the moment of ending: under 1300 ms when cancelled at 300, under
    // 1700 for the page bound of 700.
    QVERIFY2(took < (cancel ? 300 + 1000 : 700 + 1000), qPrintable(QString::number(took)));
    engine.Close();
}

void OfficeEngineTest::rendererDiagnosticsStayOffTheTerminal()
{
    // An annotation without a proper rectangle, as the office writes some: the renderer complains.
    const QString deck = WriteDeck(QStringLiteral("annotated.pdf"),
                                   MakeTestPdf({{720, 540}}, "Impress",
                                               "/Annots [<< /Type /Annot /Subtype /Square /Rect [0 0 1] >>]"));
    // Drawn in this process, as where the PDF worker is missing (the worker's own output goes
    // nowhere).
    auto render = [&] {
        LibreOfficeEngine engine(m_dir.filePath(QStringLiteral("nowhere/soffice")), m_profile);
        engine.SetUseRenderWorker(false);
        WorkerStatusFlag status(WorkerStatus::Running);
        return engine.Open(deck, status) == OfficeStatus::Ok && !engine.ExportSlide(1, QSize(160, 120)).isNull();
    };
    g_logged.clear();
    // From here messages go to g_logged. The former handler is put back before any check, since a
    // failed check returns at once.
    const QtMessageHandler previous = qInstallMessageHandler(LogToList);
    const bool quietRun = render();
    const QStringList quiet = g_logged;
    // The renderer's complaints belong to the category kv.pdf, whose debug messages are off in the
    // first run and on in the second.
    QLoggingCategory::setFilterRules(QStringLiteral("kv.pdf.debug=true"));
    const bool loggedRun = render();
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    QVERIFY(quietRun && loggedRun);
    QCOMPARE(quiet, QStringList());
    // g_logged is not cleared between the runs, but quiet was just found empty, so all of it is
    // from the second run. Two equal counts would also hold for an empty list, so that is ruled
    // out, and first() is reached only after it.
    QVERIFY2(g_logged.filter(QStringLiteral("Bad bounding box for annotation")).size() == g_logged.size()
                 && !g_logged.isEmpty() && g_logged.first().startsWith(QStringLiteral("kv.pdf: ")),
             qPrintable(g_logged.join(QLatin1Char('\n'))));
}

void OfficeEngineTest::slidesDrawnAtExactlyTheExportSize_data()
{
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<QSize>("size");
    QTest::newRow("4:3") << QSizeF(720, 540) << QSize(1024, 768);
    // 446.4567 / 793.7008 is 0.5625, so a width of 1024 gives a height of 576.
    QTest::newRow("16:9 of the office") << QSizeF(793.7008, 446.4567) << QSize(1024, 576);
    QTest::newRow("portrait") << QSizeF(540, 720) << QSize(768, 1024);
    QTest::newRow("thumbnail") << QSizeF(720, 540) << QSize(160, 120);
    // 10 / 5000 of 1024 is 2.048, so the height comes to 2: a very flat page still gets whole
    // pixels.
    QTest::newRow("one pixel high") << QSizeF(5000, 10) << QSize(1024, 2);
}

void OfficeEngineTest::slidesDrawnAtExactlyTheExportSize()
{
    QFETCH(QSizeF, page);
    QFETCH(QSize, size);
    const QString deck = WriteDeck(QStringLiteral("sizes.pdf"), MakeTestPdf({page, page}, "Impress"));
    LibreOfficeEngine engine(QString(), m_profile);
    WorkerStatusFlag status(WorkerStatus::Running);
    QCOMPARE(engine.Open(deck, status), OfficeStatus::Ok);
    const QImage image = engine.ExportSlide(2, size);
    QCOMPARE(image.size(), size);
    // The page is filled edge to edge: no white margin from rounding.
    QVERIFY(qGray(image.pixel(size.width() - 1, size.height() - 1)) < 200);
    // The two opposite corners are enough to show a margin on any side. White paper would give
    // 255.
    QVERIFY(qGray(image.pixel(0, 0)) < 200);
    // The deck has two slides counted from 1, so 3 and 0 both fall outside and give a null
    // picture.
    QVERIFY(engine.ExportSlide(3, size).isNull());
    QVERIFY(engine.ExportSlide(0, size).isNull());
}

void OfficeEngineTest::profileIsSeededOnce()
{
    const QString folder = m_dir.filePath(QStringLiteral("seed"));
    // The first call makes the folder and a registry that records a version and carries the limits
    // on macros and links checked below.
    QVERIFY(OfficeProfile::Prepare(folder));
    const QString registry = folder + QStringLiteral("/user/registrymodifications.xcu");
    QFile file(registry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    file.close();
    QVERIFY(content.contains("ooSetupLastVersion"));
    QVERIFY(content.contains("<prop oor:name=\"DisableMacrosExecution\" oor:op=\"fuse\"><value>true</value>"));
    QVERIFY(content.contains("<prop oor:name=\"MacroSecurityLevel\" oor:op=\"fuse\"><value>3</value>"));
    QVERIFY(content.contains(
        "<prop oor:name=\"BlockUntrustedRefererLinks\" oor:op=\"fuse\"><value>true</value>"));
    // The office rewrites its profile in its own order; a prepared one is left as the office
    // keeps it, and one made before the links were blocked gets that item, keeping the rest.
    const QByteArray office = content.left(content.indexOf("<item"))
        + "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"FirstRun\" oor:op=\"fuse\">"
          "<value>false</value></prop></item>\n"
        + content.mid(content.indexOf("<item")).replace("BlockUntrustedRefererLinks", "OlderItem");
    // What is written back is the seeded registry with a foreign item placed first and the link
    // item renamed, so that Prepare() finds the link setting absent and has something to add.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(office);
    file.close();
    QVERIFY(OfficeProfile::Prepare(folder));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray updated = file.readAll();
    file.close();
    // All that stood before the closing tag must still be there unchanged, so the new item can
    // only have been put in at the end.
    QVERIFY(updated.startsWith(office.left(office.indexOf("</oor:items>"))));
    QVERIFY(updated.contains("<prop oor:name=\"BlockUntrustedRefererLinks\" oor:op=\"fuse\"><value>true</value>"));
    QVERIFY(updated.trimmed().endsWith("</oor:items>"));
    // Now that nothing is lacking, a further call must leave the same bytes.
    QVERIFY(OfficeProfile::Prepare(folder));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), updated);
    QVERIFY(!OfficeProfile::Prepare(QString()));
}

void OfficeEngineTest::memoryBoundIsToldApart_data()
{
    // A block size for dd, which holds one block in memory. 220M is about 86 percent of the 256
    // MiB bound, 16M about 6 percent.
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<int>("expected");
    // With a bound of 256 MiB: an office that made nothing after coming close to the bound ran
    // out of memory; one that stayed far below simply could not read the deck.
    QTest::newRow("close to the bound") << QByteArray("220M") << int(OfficeStatus::OutOfMemory);
    QTest::newRow("far below") << QByteArray("16M") << int(OfficeStatus::Refused);
}

void OfficeEngineTest::memoryBoundIsToldApart()
{
    QFETCH(QByteArray, buffer);
    QFETCH(int, expected);
    qputenv("KV_FAKE_MODE", "memory");
    qputenv("KV_FAKE_BUFFER", buffer);
    // The allocator tuning the office gets reserves heap ahead, which a stand-in that asks for
    // all its memory at once would not fit under this small bound; a tuning of the user's
    // (here: none) stands.
    qputenv("GLIBC_TUNABLES", "");
    const QString deck = WriteDeck(QStringLiteral("big.pptx"), QByteArray(100, 'x'));
    LibreOfficeEngine engine(m_program, m_profile);
    engine.SetSandbox(OfficeSandbox::None());
    OfficeProcess::Limits limits = ShortLimits(60000);
    // The script holds its buffer for a second without using the processor. The 700 ms from
    // ShortLimits() would end it as idle, and neither row would get as far as its expected result.
    limits.idleMs = 60000;
    limits.memoryBytes = qint64(256) << 20;
    engine.SetLimits(limits);
    WorkerStatusFlag status(WorkerStatus::Running);
    const OfficeStatus opened = engine.Open(deck, status);
    qunsetenv("GLIBC_TUNABLES");
    // The script ends with exit code 0 and no PDF in both rows, so only the memory seen in use
    // tells them apart.
    QCOMPARE(int(opened), expected);
}

void OfficeEngineTest::temporaryFolderFaults_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<int>("deckSize");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("expected");
    // The temporary folder is a 1 MiB medium of the test's own.
    QTest::newRow("no room for the deck") << QByteArray("pdf") << 2 * 1024 * 1024 << false << int(OfficeStatus::TempFull);
    QTest::newRow("no room for the PDF") << QByteArray("fill") << 100 << false << int(OfficeStatus::TempFull);
    QTest::newRow("read-only") << QByteArray("pdf") << 100 << true << int(OfficeStatus::TempUnwritable);
}

void OfficeEngineTest::temporaryFolderFaults()
{
    QFETCH(QByteArray, mode);
    QFETCH(int, deckSize);
    QFETCH(bool, readOnly);
    QFETCH(int, expected);
    ScopedTmpfs medium("size=1m");
    if (!medium.Mounted())
        QSKIP("mounting a tmpfs needs root");
    if (readOnly)
        QVERIFY(medium.RemountReadOnly());
    // The PDF and the deck lie in the test's own folder, outside the small medium, so what runs
    // out of room is the engine's job folder.
    const QString pdf = WriteDeck(QStringLiteral("made.pdf"), MakeTestPdf({{720, 540}}, "Impress"));
    qputenv("KV_FAKE_PDF", pdf.toLocal8Bit());
    qputenv("KV_FAKE_MODE", mode);
    const QString deck = WriteDeck(QStringLiteral("talk.ppt"), QByteArray(deckSize, 'x'));
    LibreOfficeEngine engine(m_program, m_profile);
    engine.SetSandbox(OfficeSandbox::None());
    WorkerStatusFlag status(WorkerStatus::Running);
    // TMPDIR points to the medium only during Open and is put back before the checks, which may
    // return early.
    const QByteArray temporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(medium.Path()));
    const OfficeStatus opened = engine.Open(deck, status);
    qputenv("TMPDIR", temporary);
    QCOMPARE(int(opened), expected);
    // Nothing of the job is left on the medium.
    QCOMPARE(QDir(medium.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void OfficeEngineTest::abandonedJobFoldersAreRemoved()
{
    // A job folder whose run was killed outright (nobody holds it), one of a run that still goes
    // on (held), one a run has just made and not yet locked (empty and new).
    const QDir temporary(QDir::tempPath());
    QVERIFY(temporary.mkpath(QStringLiteral("kvpx-office-dead00/in")));
    QVERIFY(temporary.mkpath(QStringLiteral("kvpx-office-live00/in")));
    const FolderLock live(temporary.filePath(QStringLiteral("kvpx-office-live00")));
    QVERIFY(live.Held());
    QVERIFY(temporary.mkpath(QStringLiteral("kvpx-office-new000")));

    const QString deck = WriteDeck(QStringLiteral("talk.ppt"), QByteArray(100, 'x'));
    LibreOfficeEngine engine(m_program, m_profile);
    engine.SetSandbox(OfficeSandbox::None());
    WorkerStatusFlag status(WorkerStatus::Running);
    // The mode is still "nothing" from init(), hence Refused. The clearing up happens within Open,
    // although this deck gives no slides.
    QCOMPARE(engine.Open(deck, status), OfficeStatus::Refused);
    // The list comes sorted by name. It also shows that the folder of this very run is gone.
    QCOMPARE(temporary.entryList({QStringLiteral("kvpx-office-*")}, QDir::Dirs),
             QStringList({QStringLiteral("kvpx-office-live00"), QStringLiteral("kvpx-office-new000")}));
    // Later tests expect no job folder at all, so the two that were kept are removed here. rmdir()
    // is enough for the empty one; the other still has its in folder.
    temporary.rmdir(QStringLiteral("kvpx-office-new000"));
    QDir(temporary.filePath(QStringLiteral("kvpx-office-live00"))).removeRecursively();
}

void OfficeEngineTest::withoutASandboxTheOfficeStillRuns_data()
{
    QTest::addColumn<QString>("sandbox");
    QTest::newRow("bwrap that cannot run") << QStringLiteral("nowhere/bwrap");
    QTest::newRow("no bwrap at all") << QString();
}

void OfficeEngineTest::withoutASandboxTheOfficeStillRuns()
{
    QFETCH(QString, sandbox);
    // No bwrap (or no user namespaces): the deck is converted all the same, and the message log
    // says that the office runs without its sandbox, every time it does.
    const QString pdf = WriteDeck(QStringLiteral("made.pdf"), MakeTestPdf({{720, 540}}, "Impress"));
    qputenv("KV_FAKE_PDF", pdf.toLocal8Bit());
    qputenv("KV_FAKE_MODE", "pdf");
    const QString deck = WriteDeck(QStringLiteral("talk.ppt"), QByteArray(100, 'x'));
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(LogToList);
    QList<OfficeStatus> opened;
    // Two engines one after the other, because the message has to come with each run and not just
    // the first.
    for (int run = 0; run < 2; ++run) {
        LibreOfficeEngine engine(m_program, m_profile);
        engine.SetSandbox(OfficeSandbox(sandbox.isEmpty() ? QString() : m_dir.filePath(sandbox)));
        WorkerStatusFlag status(WorkerStatus::Running);
        opened.append(engine.Open(deck, status));
    }
    qInstallMessageHandler(previous);
    QCOMPARE(opened, QList<OfficeStatus>({OfficeStatus::Ok, OfficeStatus::Ok}));
    QVERIFY(LogLines().contains(QStringLiteral("--headless")));
    // Whole lines are compared, category name included, so other messages in the log do not
    // disturb the count.
    const QString said = QStringLiteral("kv.office: ") + TextTable::BuiltIn()->Text(1120);
    QCOMPARE(g_logged.count(said), 2);
}

void OfficeEngineTest::manySlidesAreSplitOverOffices_data()
{
    QTest::addColumn<int>("counted");
    QTest::addColumn<QStringList>("made");   // the ranges the stand-in has a PDF for
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<int>("slides");
    QTest::addColumn<int>("lastSlide");      // outcome of the deck's last slide
    // The second range is open-ended: "3-" takes whatever follows slide 2.
    QTest::newRow("five slides, two offices") << 5 << QStringList{QStringLiteral("1-2"), QStringLiteral("3-")}
                                              << QStringList{QStringLiteral("1-2"), QStringLiteral("3-")} << 5
                                              << int(OfficeStatus::Ok);
    QTest::newRow("three slides, one office") << 3 << QStringList{QStringLiteral("all")}
                                              << QStringList{QStringLiteral("all")} << 3 << int(OfficeStatus::Ok);
    QTest::newRow("uncounted deck, one office") << -1 << QStringList{QStringLiteral("all")}
                                                << QStringList{QStringLiteral("all")} << 3 << int(OfficeStatus::Ok);
    // The deck still counts five slides, the number given in advance, though only two of them have
    // a page.
    QTest::newRow("second range makes nothing") << 5 << QStringList{QStringLiteral("1-2")}
                                                << QStringList{QStringLiteral("1-2"), QStringLiteral("3-")} << 5
                                                << int(OfficeStatus::Refused);
}

void OfficeEngineTest::manySlidesAreSplitOverOffices()
{
    QFETCH(int, counted);
    QFETCH(QStringList, made);
    QFETCH(QStringList, asked);
    QFETCH(int, slides);
    QFETCH(int, lastSlide);
    // Each range's pages are told apart by their width: slide n is 100 + n points wide.
    const QString pdfs = m_dir.filePath(QStringLiteral("ranges"));
    // PDFs of the row before would spoil the last one: its "3-" is meant to find no file.
    QDir(pdfs).removeRecursively();
    QVERIFY(QDir().mkpath(pdfs));
    // For each range its first slide and its number of pages: "3-" starts at slide 3 and has three
    // pages, 103, 104 and 105 points wide.
    const QMap<QString, QPair<int, int>> ranges{{QStringLiteral("1-2"), {1, 2}},
                                                 {QStringLiteral("3-"), {3, 3}},
                                                 {QStringLiteral("all"), {1, 3}}};
    for (const QString& range : made) {
        QList<QSizeF> sizes;
        for (int i = 0; i < ranges.value(range).second; ++i)
            sizes.append(QSizeF(100 + ranges.value(range).first + i, 540));
        QVERIFY(!WriteDeck(QStringLiteral("ranges/") + range + QStringLiteral(".pdf"), MakeTestPdf(sizes, "Impress")).isEmpty());
    }
    qputenv("KV_FAKE_PDF_DIR", pdfs.toLocal8Bit());
    qputenv("KV_FAKE_MODE", "ranges");
    const QString rangeLog = m_dir.filePath(QStringLiteral("log.ranges"));
    // The script appends to this file and init() does not clear it, so lines of earlier rows would
    // be counted.
    QFile::remove(rangeLog);
    const QString deck = WriteDeck(QStringLiteral("many.pptx"), QByteArray(100, 'x'));
    LibreOfficeEngine engine(m_program, m_profile);
    engine.SetSandbox(OfficeSandbox::None());
    engine.SetOfficeCount(2);
    engine.ExpectSlides(counted);
    WorkerStatusFlag status(WorkerStatus::Running);
    const OfficeStatus opened = engine.Open(deck, status);
    // The second range's fault may be known before the first range is.
    if (opened == OfficeStatus::Ok) {
        QCOMPARE(engine.SlideCount(), slides);
        QCOMPARE(engine.SlideSize(1), QSizeF(101, 540));
        // The last slide belongs to the last range, so its outcome is that of the second office
        // when there are two.
        QCOMPARE(int(engine.WaitForSlide(slides)), lastSlide);
        if (lastSlide == int(OfficeStatus::Ok)) {
            // In the split row, widths from 101 to 105 in order show that the pages of both
            // offices were joined under the right numbers.
            for (int number = 1; number <= slides; ++number)
                QCOMPARE(engine.SlideSize(number), QSizeF(100 + number, 540));
            QVERIFY(!engine.ExportSlide(slides, QSize(40, 30)).isNull());
        } else {
            QVERIFY(engine.ExportSlide(slides, QSize(40, 30)).isNull());
        }
    } else {
        QCOMPARE(int(opened), lastSlide);
    }
    engine.Close();

    QFile log(rangeLog);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList askedRanges;
    QSet<QString> profiles;
    for (const QString& line : lines) {
        // A line holds the range, a space and the profile argument. The argument is an encoded
        // URL, so it holds no further space to trip over.
        askedRanges.append(line.section(QLatin1Char(' '), 0, 0));
        profiles.insert(line.section(QLatin1Char(' '), 1));
    }
    // Two offices side by side may log in either order; the expected lists are written sorted.
    askedRanges.sort();
    QCOMPARE(askedRanges, asked);
    // Offices side by side each have a profile of the pool, never a throwaway one.
    QCOMPARE(profiles.size(), asked.size());
    for (const QString& profile : profiles)
        QVERIFY2(profile.contains(QUrl::fromLocalFile(m_profile).toString(QUrl::FullyEncoded)), qPrintable(profile));
    QCOMPARE(QDir::temp().entryList({OfficeJobFolder::Prefix() + QStringLiteral("*")}, QDir::Dirs), QStringList());
}

void OfficeEngineTest::warmUpPreparesEveryProfileOfThePool()
{
    qputenv("KV_FAKE_MODE", "ranges");
    // A folder that does not exist: the script finds no PDF to copy, and all that matters here is
    // that it was started.
    qputenv("KV_FAKE_PDF_DIR", m_dir.filePath(QStringLiteral("nowhere")).toLocal8Bit());
    const QString rangeLog = m_dir.filePath(QStringLiteral("log.ranges"));
    QFile::remove(rangeLog);
    // A profile path of this test's own, not yet prepared by the tests before, so what is found
    // there was made by WarmUp().
    const QString profile = m_dir.filePath(QStringLiteral("warm/office-profile"));
    LibreOfficeEngine engine(m_program, profile);
    engine.SetSandbox(OfficeSandbox::None());
    engine.SetOfficeCount(2);
    WorkerStatusFlag status(WorkerStatus::Running);
    engine.WarmUp(status);

    // Both offices a large deck gets ran at once, each on a profile of the pool of its own, and
    // nothing of them is left.
    QFile log(rangeLog);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0) != lines.at(1));
    // The second office has the folder of the first with -2 added.
    for (const QString& folder : {profile, profile + QStringLiteral("-2")})
        QVERIFY2(QFile::exists(folder + QStringLiteral("/user/registrymodifications.xcu")), qPrintable(folder));
    QCOMPARE(QDir::temp().entryList({QStringLiteral("kvpx-warm-*"), OfficeJobFolder::Prefix() + QStringLiteral("*")},
                                    QDir::Dirs),
             QStringList());
}

KV_TEST_MAIN(OfficeEngineTest, QCoreApplication)
#include "OfficeEngineTest.moc"
