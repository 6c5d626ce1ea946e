#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "app/SafeFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace ImageTestTools;

class SafeFileWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replacesTheFileWhole();
    void failureLeavesTheOldFile_data();
    void failureLeavesTheOldFile();
    void fullDiskIsAFailure();
};

void SafeFileWriterTest::replacesTheFileWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.jpg"));
    QVERIFY(WriteBytes(path, "old"));
    int error = -1;
    QVERIFY(WriteFileSafely(path, QByteArray(100000, 'x'), &error));
    QCOMPARE(error, 0);
    QCOMPARE(ReadBytes(path), QByteArray(100000, 'x'));
    // A named temporary that already exists is replaced, and gone afterwards.
    const QString temporary = dir.filePath(QStringLiteral("atmp"));
    QVERIFY(WriteBytes(temporary, "stale stale stale"));
    QVERIFY(WriteFileSafely(path, "new", &error, temporary));
    QCOMPARE(ReadBytes(path), QByteArray("new"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.jpg")});
}

void SafeFileWriterTest::failureLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expectedErrno");
    QTest::newRow("folder vanished") << QStringLiteral("gone/a.jpg") << int(ENOENT);
    QTest::newRow("target is a folder") << QStringLiteral("folder") << int(EISDIR);
}

void SafeFileWriterTest::failureLeavesTheOldFile()
{
    QFETCH(QString, name);
    QFETCH(int, expectedErrno);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QVERIFY(WriteBytes(dir.filePath(QStringLiteral("folder/keep")), "keep"));
    int error = 0;
    QVERIFY(!WriteFileSafely(dir.filePath(name), "data", &error));
    QCOMPARE(error, expectedErrno);
    QCOMPARE(ReadBytes(dir.filePath(QStringLiteral("folder/keep"))), QByteArray("keep"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

void SafeFileWriterTest::fullDiskIsAFailure()
{
    // /dev/full takes every open and fails every write with ENOSPC; use it as the temporary.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.jpg"));
    QVERIFY(WriteBytes(path, "old"));
    int error = 0;
    QVERIFY(!WriteFileSafely(path, QByteArray(5000, 'x'), &error, QStringLiteral("/dev/full")));
    QCOMPARE(error, int(ENOSPC));
    QCOMPARE(ReadBytes(path), QByteArray("old"));
}

KV_TEST_MAIN(SafeFileWriterTest, QCoreApplication)
#include "SafeFileWriterTest.moc"
