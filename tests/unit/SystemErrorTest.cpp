/*
 * Feeds a table of errno values to SystemErrorNumber, WriteFailureMessage and IsNoRoom and
 * compares the results with the numbers in the row. Qt Test calls mapping_data first to build the
 * table and then mapping once per row, so the number and the message expected for an errno are
 * always checked together.
 */
#include "TestEnvironment.h"
#include "app/MessageNumbers.h"
#include "app/SystemError.h"

#include <QCoreApplication>
#include <QTest>

#include <cerrno>

class SystemErrorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mapping_data();
    void mapping();
};

void SystemErrorTest::mapping_data()
{
    QTest::addColumn<int>("errnoValue");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("message");
    QTest::newRow("read-only file system") << EROFS << 19 << 166;
    QTest::newRow("no space") << ENOSPC << 112 << 185;
    QTest::newRow("quota") << EDQUOT << 112 << 185;
    QTest::newRow("invalid argument") << EINVAL << 123 << 171;
    QTest::newRow("name too long") << ENAMETOOLONG << 123 << 171;
    QTest::newRow("bad byte sequence") << EILSEQ << 123 << 171;
    QTest::newRow("exists") << EEXIST << 183 << 171;
    QTest::newRow("no such file") << ENOENT << 267 << 171;
    QTest::newRow("not a folder") << ENOTDIR << 267 << 171;
    QTest::newRow("device gone") << ENODEV << 267 << 171;
    QTest::newRow("I/O error") << EIO << 267 << 171;
    // Without a path a permission error says nothing about the medium.
    QTest::newRow("permission, no path") << EACCES << 0 << 171;
    // Zero and an errno without a number of its own both give number 0, yet still message 171, so
    // the caller has something to show.
    QTest::newRow("no error") << 0 << 0 << 171;
    QTest::newRow("unknown") << EBUSY << 0 << 171;
}

void SystemErrorTest::mapping()
{
    QFETCH(int, errnoValue);
    QFETCH(int, number);
    QFETCH(int, message);
    QCOMPARE(SystemErrorNumber(errnoValue), number);
    QCOMPARE(WriteFailureMessage(errnoValue), message);
    // Each caller names what failed when the medium is not the reason.
    QCOMPARE(WriteFailureMessage(errnoValue, QString(), Msg::FolderNotCreated),
             message == Msg::PresentationNotCreated ? int(Msg::FolderNotCreated) : message);
    // The expected flag is derived from the number column: a row counts as no room exactly when
    // its number is ErrorDiskFull.
    QCOMPARE(IsNoRoom(errnoValue), number == ErrorDiskFull);
}

KV_TEST_MAIN(SystemErrorTest, QCoreApplication)
#include "SystemErrorTest.moc"
