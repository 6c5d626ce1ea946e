/*
 * Checks how the desktop program's command line is read, first in process and then from outside.
 * The reads rows hand an argument list to ReadProgramOptions, with two temporary files standing in
 * for stdout and stderr, and compare the exit status, the file names and the captured text. The
 * answersWithoutDisplay rows run the built program as a child process in an environment without a
 * display and look at its exit code and output. Each test takes its rows from the _data method of
 * the same name.
 */
#include "TestEnvironment.h"
#include "ui/ProgramOptions.h"

#include <QProcess>
#include <QTest>

#include <cstdio>

// The desktop program's own options: answered before any window (and so without a display), and
// an option it does not know is refused rather than opened as a file.
class ProgramOptionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reads_data();
    void reads();
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
};

namespace {

// What a FILE* stream received, read back as text.
struct CapturedStream {
    CapturedStream() : file(std::tmpfile()) {}
    ~CapturedStream() { std::fclose(file); }
    QString Text() const
    {
        // The text was written through this same stream, so it is flushed and the position moved
        // back to the start before reading.
        std::fflush(file);
        std::rewind(file);
        QByteArray bytes;
        char buffer[512];
        while (const size_t n = std::fread(buffer, 1, sizeof buffer, file))
            bytes.append(buffer, qsizetype(n));
        return QString::fromUtf8(bytes);
    }
    std::FILE* file;
};

} // namespace

void ProgramOptionsTest::reads_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitStatus");   // -1: the program goes on
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString usage = QStringLiteral("Usage: korvantaplex [--help] [--version] [FILE...]\n");
    QTest::newRow("nothing") << QStringList{} << -1 << QStringList{} << QString() << QString();
    QTest::newRow("files") << QStringList{u"a.plf"_qs, u"b c.jpg"_qs} << -1 << QStringList{u"a.plf"_qs, u"b c.jpg"_qs}
                           << QString() << QString();
    QTest::newRow("version") << QStringList{u"--version"_qs} << 0 << QStringList{} << u"korvantaplex " KV_VERSION_STRING "\n"_qs
                             << QString();
    QTest::newRow("short version") << QStringList{u"x.jpg"_qs, u"-v"_qs} << 0 << QStringList{u"x.jpg"_qs}
                                   << u"korvantaplex " KV_VERSION_STRING "\n"_qs << QString();
    // Status 2 with nothing on stdout: the complaint names the option as typed, and the usage line
    // follows it on stderr.
    QTest::newRow("unknown option") << QStringList{u"--verbose"_qs, u"a.jpg"_qs} << 2 << QStringList{} << QString()
                                    << u"korvantaplex: unknown option --verbose\n"_qs + usage;
    // After -- an argument is a name whatever it looks like: --version no longer prints the
    // version but becomes the first of two files.
    QTest::newRow("a file named like an option after --")
        << QStringList{u"--"_qs, u"--version"_qs, u"-x.jpg"_qs} << -1 << QStringList{u"--version"_qs, u"-x.jpg"_qs}
        << QString() << QString();
    QTest::newRow("a lone dash is a name") << QStringList{u"-"_qs} << -1 << QStringList{u"-"_qs} << QString() << QString();
    // The value after -platform must go with its option: were offscreen left behind, it would turn
    // up as a file beside a.jpg.
    QTest::newRow("Qt's own options and their values")
        << QStringList{u"-platform"_qs, u"offscreen"_qs, u"--style=Fusion"_qs, u"-reverse"_qs, u"a.jpg"_qs} << -1
        << QStringList{u"a.jpg"_qs} << QString() << QString();
}

void ProgramOptionsTest::reads()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitStatus);
    CapturedStream out;
    CapturedStream err;
    // The program's own path comes first, as in a real argument list, and must not show up among
    // the files.
    const ProgramOptions options = ReadProgramOptions(QStringList{u"/usr/bin/korvantaplex"_qs} + arguments, out.file, err.file);
    QCOMPARE(options.exitStatus.value_or(-1), exitStatus);
    // The names matter only when the program goes on; the x.jpg listed in the "short version" row
    // is therefore not compared.
    if (exitStatus < 0)
        QTEST(options.files, "files");
    QTEST(err.Text(), "err");
    QTEST(out.Text(), "out");
}

void ProgramOptionsTest::answersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutStart");
    QTest::addColumn<QString>("stderrStart");
    QTest::newRow("version") << QStringList{u"--version"_qs} << 0 << u"korvantaplex " KV_VERSION_STRING "\n"_qs << QString();
    QTest::newRow("help") << QStringList{u"--help"_qs} << 0 << u"Usage: korvantaplex [--help]"_qs << QString();
    QTest::newRow("unknown option") << QStringList{u"--frobnicate"_qs} << 2 << QString()
                                    << u"korvantaplex: unknown option --frobnicate\nUsage:"_qs;
}

void ProgramOptionsTest::answersWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, stdoutStart);
    QFETCH(QString, stderrStart);
    const QString program = DesktopExecutable();
    if (program.isEmpty())
        QSKIP("the desktop program is not built");
    // No display of any kind: creating the application object would abort the program.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, because a value such as offscreen would let an application object
    // start without a display and hide the failure looked for here.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    QVERIFY(process.waitForFinished(20000));
    // An abort would end as CrashExit, and the exit code below means something only after a normal
    // exit.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QTEST(process.exitCode(), "exitCode");
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // An empty prefix matches any text, so an empty expectation needs its own check that nothing
    // was printed.
    QVERIFY2(out.startsWith(stdoutStart) && (stdoutStart.isEmpty() ? out.isEmpty() : true), qPrintable(out));
    QVERIFY2(err.startsWith(stderrStart) && (stderrStart.isEmpty() ? err.isEmpty() : true), qPrintable(err));
}

KV_TEST_MAIN(ProgramOptionsTest, QCoreApplication)
#include "ProgramOptionsTest.moc"
