/*
 * Runs the kvpx commands convert, normalise, check, info and make on a named pipe and expects each
 * run to end with status 1 before PipeDeadline, with no file in the output folder. The data
 * function writes the command lines with placeholders, and the test function swaps in paths from a
 * temporary folder made anew for each row. Every command is tried on a pipe that nobody has open
 * and on one held open with a few bytes in it.
 */
#include "KvpxRun.h"
#include "PipeWatchdog.h"
#include "TestEnvironment.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Every command refuses an input that is not a regular file at once: a pipe under a deck's, an
// image's or a presentation file's name must neither hang the command nor be read without end.
class NonRegularFilesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pipesAreRefusedAtOnce_data();
    void pipesAreRefusedAtOnce();
};

void NonRegularFilesTest::pipesAreRefusedAtOnce_data()
{
    QTest::addColumn<QStringList>("command");   // PIPE stands for the pipe's path, OUT for a folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withWriter");

    const QStringList convert{QStringLiteral("convert"), QStringLiteral("-o"), QStringLiteral("OUT"), QStringLiteral("PIPE")};
    const QStringList normalise{QStringLiteral("normalise"), QStringLiteral("-o"), QStringLiteral("OUT"), QStringLiteral("PIPE")};
    const QStringList check{QStringLiteral("check"), QStringLiteral("PIPE")};
    const QStringList info{QStringLiteral("info"), QStringLiteral("PIPE")};
    const QStringList make{QStringLiteral("make"), QStringLiteral("--name"), QStringLiteral("Talk"), QStringLiteral("-o"),
                           QStringLiteral("OUT"), QStringLiteral("PIPE")};
    // The two states block at different places: without a writer, a plain open for reading waits;
    // with one, the open succeeds, four bytes arrive and the next read waits.
    for (const bool writer : {false, true}) {
        const char* suffix = writer ? ", a writer waiting" : ", no writer";
        QTest::addRow("convert a deck%s", suffix) << convert << QStringLiteral("talk.pptx") << writer;
        QTest::addRow("convert a PDF%s", suffix) << convert << QStringLiteral("talk.pdf") << writer;
        QTest::addRow("normalise a photo%s", suffix) << normalise << QStringLiteral("photo.jpg") << writer;
        QTest::addRow("normalise a bitmap%s", suffix) << normalise << QStringLiteral("scan.bmp") << writer;
        QTest::addRow("check a presentation file%s", suffix) << check << QStringLiteral("Talk.plf") << writer;
        QTest::addRow("info on a presentation file%s", suffix) << info << QStringLiteral("Talk.plf") << writer;
        QTest::addRow("make from a photo%s", suffix) << make << QStringLiteral("photo.jpg") << writer;
    }
}

void NonRegularFilesTest::pipesAreRefusedAtOnce()
{
    QFETCH(QStringList, command);
    QFETCH(QString, name);
    QFETCH(bool, withWriter);
    QTemporaryDir dir;
    const QString pipe = dir.filePath(name);
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("out"))));
    // Only a whole argument is replaced, so the name Talk of the make rows stays as it is.
    for (QString& arg : command) {
        if (arg == QLatin1String("PIPE"))
            arg = pipe;
        else if (arg == QLatin1String("OUT"))
            arg = dir.filePath(QStringLiteral("out"));
    }
    // -1 tells the watchdog that this row has no writer.
    int writer = -1;
    // O_RDWR lets this open return at once, where O_WRONLY would wait for a reader. While the
    // descriptor is open, a reader never sees the end of the file.
    if (withWriter) {
        // A writer that keeps the pipe open and has put the start of a JPEG in it.
        writer = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(writer >= 0);
        QCOMPARE(::write(writer, "\xFF\xD8\xFF\xE0", 4), ssize_t(4));
    }

    QElapsedTimer timer;
    timer.start();
    KvpxRun r;
    {
        // The watchdog has to exist before the command starts, and the block ends its life as soon
        // as the command is back.
        const PipeWatchdog watchdog(QFile::encodeName(pipe), writer);
        r = RunKvpx(command);
    }
    QVERIFY2(timer.elapsed() < std::chrono::milliseconds(PipeDeadline).count(),
             qPrintable(QStringLiteral("took %1 ms").arg(timer.elapsed())));
    // A refused input gives 1.
    QCOMPARE(r.status, 1);
    QCOMPARE(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files), QStringList());
}

KV_TEST_MAIN(NonRegularFilesTest, QGuiApplication)
#include "NonRegularFilesTest.moc"
