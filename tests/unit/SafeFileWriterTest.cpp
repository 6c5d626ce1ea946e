/*
 * Exercises WriteFileSafely, CopyFileSafely and RenameFileSafely, the three calls that put a file
 * in place of another. Table rows choose a Way, and PutFile turns it into one of the calls, so a
 * single test body covers them. The tests look at the returned bool, the errno value handed back
 * and what lies in the folder afterwards: after a success the new bytes alone, after a failure the
 * old bytes and no temporary file. Failures are real ones, such as a folder as target, a pipe as
 * source or a tmpfs that is full or read-only; the tmpfs tests are skipped where it cannot be
 * mounted.
 */
#include "ImageTestTools.h"
#include "PipeWatchdog.h"
#include "ScopedTmpfs.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "app/SafeFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <QElapsedTimer>

#include <cerrno>
#include <sys/stat.h>

using namespace ImageTestTools;

enum class Way { Write, Copy, Rename };
// QTest::addColumn and QFETCH carry values through QVariant, which needs this declaration. The
// macro has to stand at global scope, which is why the enum is not in the unnamed namespace below.
Q_DECLARE_METATYPE(Way)

namespace {

// Puts data at target the given way; a copy or rename starts from the file "source" in folder.
bool PutFile(Way way, const QString& folder, const QString& target, const QByteArray& data, int* error,
             bool sync = false)
{
    // Tests rely on this exact name: it is the one extra file they accept in the folder after a
    // copy or a failed rename.
    const QString source = QDir(folder).filePath(QStringLiteral("source"));
    switch (way) {
    case Way::Write:
        return WriteFileSafely(target, data, error, sync);
    case Way::Copy:
        // If the source cannot be written, the function returns false without touching error. A
        // test that expects a failure then stops at the errno comparison, because error still
        // holds its starting value of 0.
        return WriteBytes(source, data) && CopyFileSafely(source, target, error, sync);
    case Way::Rename:
        return WriteBytes(source, data) && RenameFileSafely(source, target, error, sync);
    }
    return false;
}

} // namespace

class SafeFileWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once per
    // row. The two slots without a table run once.
    void replacesTheFileWhole_data();
    void replacesTheFileWhole();
    void failureLeavesTheOldFile_data();
    void failureLeavesTheOldFile();
    void copyOfAFileOntoItselfKeepsIt();
    void copyOfAPipeIsRefusedAtOnce();
    void fullMediumIsAFailure_data();
    void fullMediumIsAFailure();
    void readOnlyMediumIsAFailure_data();
    void readOnlyMediumIsAFailure();
};

void SafeFileWriterTest::replacesTheFileWhole_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("sync");
    QTest::newRow("write") << Way::Write << false;
    QTest::newRow("write, flushed") << Way::Write << true;
    QTest::newRow("copy") << Way::Copy << false;
    QTest::newRow("copy, flushed") << Way::Copy << true;
    QTest::newRow("rename, flushed") << Way::Rename << true;
}

void SafeFileWriterTest::replacesTheFileWhole()
{
    QFETCH(Way, way);
    QFETCH(bool, sync);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.jpg"));
    QVERIFY(WriteBytes(path, "old"));
    // More than one block of a copy, and not a multiple of it.
    QByteArray data(700001, 'x');
    // One different byte in the middle makes the order of the blocks matter. With 700001 equal
    // bytes, blocks written in the wrong order would still compare equal.
    data[350000] = 'y';
    // Starts at a value that is not success, so the 0 below must have been stored by the call.
    int error = -1;
    QVERIFY(PutFile(way, dir.path(), path, data, &error, sync));
    QCOMPARE(error, 0);
    QCOMPARE(ReadBytes(path), data);
    QCOMPARE(QFileInfo(path).permissions() & QFileDevice::WriteOwner, QFileDevice::WriteOwner);
    // No temporary file is left beside it.
    QStringList expected{QStringLiteral("a.jpg")};
    // A write has no source file, and a rename moves it away; after a copy it must still be there.
    if (way == Way::Copy)
        expected << QStringLiteral("source");
    QCOMPARE(Files(dir.path()), expected);
}

void SafeFileWriterTest::failureLeavesTheOldFile_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expectedErrno");
    // The folder "gone" is never made, so the target has no parent and ENOENT is expected. The
    // name "folder" is a directory the test makes, and a file cannot take its place, hence EISDIR.
    QTest::newRow("write, folder vanished") << Way::Write << QStringLiteral("gone/a.jpg") << int(ENOENT);
    QTest::newRow("write, target is a folder") << Way::Write << QStringLiteral("folder") << int(EISDIR);
    QTest::newRow("copy, folder vanished") << Way::Copy << QStringLiteral("gone/a.jpg") << int(ENOENT);
    QTest::newRow("copy, target is a folder") << Way::Copy << QStringLiteral("folder") << int(EISDIR);
    QTest::newRow("rename, target is a folder") << Way::Rename << QStringLiteral("folder") << int(EISDIR);
}

void SafeFileWriterTest::failureLeavesTheOldFile()
{
    QFETCH(Way, way);
    QFETCH(QString, name);
    QFETCH(int, expectedErrno);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // The file inside shows later that the target folder was neither emptied nor used as a place
    // to write into.
    QVERIFY(WriteBytes(dir.filePath(QStringLiteral("folder/keep")), "keep"));
    int error = 0;
    QVERIFY(!PutFile(way, dir.path(), dir.filePath(name), "data", &error));
    QCOMPARE(error, expectedErrno);
    QCOMPARE(ReadBytes(dir.filePath(QStringLiteral("folder/keep"))), QByteArray("keep"));
    QCOMPARE(Files(dir.filePath(QStringLiteral("folder"))), QStringList{QStringLiteral("keep")});
    const QStringList left = Files(dir.path());
    // A write leaves no file here, while a failed copy or rename may leave its source. A forgotten
    // temporary file would make the list differ from both. This has to be checked before b.jpg is
    // made.
    QVERIFY2(left.isEmpty() || left == QStringList{QStringLiteral("source")}, qPrintable(left.join(u' ')));

    // A missing source is the copy's failure, and the target stays.
    QVERIFY(WriteBytes(dir.filePath(QStringLiteral("b.jpg")), "old"));
    QVERIFY(!CopyFileSafely(dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("b.jpg")), &error));
    QCOMPARE(error, int(ENOENT));
    QCOMPARE(ReadBytes(dir.filePath(QStringLiteral("b.jpg"))), QByteArray("old"));
}

void SafeFileWriterTest::copyOfAFileOntoItselfKeepsIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PRead_D-001.jpg"));
    QVERIFY(WriteBytes(path, "image"));
    // Source and target are one file, so opening the target with truncation before reading would
    // lose the image. The call has to report success as well as keep the bytes.
    QVERIFY(CopyFileSafely(path, path));
    QCOMPARE(ReadBytes(path), QByteArray("image"));
    QCOMPARE(Files(dir.path()), QStringList{QStringLiteral("PRead_D-001.jpg")});
}

void SafeFileWriterTest::copyOfAPipeIsRefusedAtOnce()
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("deck.pptx"));
    // Opening a named pipe for reading normally waits until a writer opens the other end, so a
    // plain copy would hang here.
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    const PipeWatchdog watchdog(QFile::encodeName(pipe), -1);
    QElapsedTimer timer;
    timer.start();
    int error = 0;
    QVERIFY(!CopyFileSafely(pipe, dir.filePath(QStringLiteral("copy.pptx")), &error));
    // The refusal has its own errno, and the elapsed time below proves it came before PipeDeadline
    // ran out.
    QCOMPARE(error, int(ENXIO));
    QVERIFY(timer.elapsed() < std::chrono::milliseconds(PipeDeadline).count());
    // QDir lists pipes only when System is given, and dot files only when Hidden is. With both,
    // the list proves that the pipe is still there and that no target or temporary file was made.
    const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(left, QStringList{QStringLiteral("deck.pptx")});
}

void SafeFileWriterTest::fullMediumIsAFailure_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("sync");
    QTest::newRow("write") << Way::Write << false;
    QTest::newRow("write, flushed") << Way::Write << true;
    QTest::newRow("copy") << Way::Copy << true;
}

void SafeFileWriterTest::fullMediumIsAFailure()
{
    QFETCH(Way, way);
    QFETCH(bool, sync);
    QTemporaryDir outside;
    // 200 KiB cannot fit on the 128 KiB medium mounted below. The source of the copy lies outside
    // it, so the room runs out while the target is written.
    const QByteArray data(200 * 1024, 'x');
    const QString source = outside.filePath(QStringLiteral("source"));
    QVERIFY(WriteBytes(source, data));
    ScopedTmpfs medium("size=128k");
    if (!medium.Mounted())
        QSKIP("needs root to mount a file system");
    const QString path = medium.Path() + QStringLiteral("/a.jpg");
    QVERIFY(WriteBytes(path, "old"));
    int error = 0;
    const bool ok = way == Way::Copy ? CopyFileSafely(source, path, &error, sync)
                                     : WriteFileSafely(path, data, &error, sync);
    QVERIFY(!ok);
    QCOMPARE(error, int(ENOSPC));
    QCOMPARE(ReadBytes(path), QByteArray("old"));
    QCOMPARE(Files(medium.Path()), QStringList{QStringLiteral("a.jpg")});
}

void SafeFileWriterTest::readOnlyMediumIsAFailure_data()
{
    QTest::addColumn<Way>("way");
    QTest::newRow("write") << Way::Write;
    QTest::newRow("copy") << Way::Copy;
}

void SafeFileWriterTest::readOnlyMediumIsAFailure()
{
    QFETCH(Way, way);
    QTemporaryDir outside;
    const QString source = outside.filePath(QStringLiteral("source"));
    QVERIFY(WriteBytes(source, "new"));
    ScopedTmpfs medium("size=64k");
    if (!medium.Mounted())
        QSKIP("needs root to mount a file system");
    const QString path = medium.Path() + QStringLiteral("/a.jpg");
    QVERIFY(WriteBytes(path, "old"));
    // The old file has to be written before this, since no write succeeds on the medium
    // afterwards.
    QVERIFY(medium.RemountReadOnly());
    int error = 0;
    const bool ok = way == Way::Copy ? CopyFileSafely(source, path, &error, true)
                                     : WriteFileSafely(path, "new", &error, true);
    QVERIFY(!ok);
    QCOMPARE(error, int(EROFS));
    QCOMPARE(ReadBytes(path), QByteArray("old"));
}

KV_TEST_MAIN(SafeFileWriterTest, QCoreApplication)
#include "SafeFileWriterTest.moc"
