/*
 * Checks the text format that hands a list of files over: a word on the first line, and for "open"
 * one path per line with an empty line to end. Encoding and parsing are tested against each other,
 * then parsing alone on malformed input. The status keeps apart a request that more bytes could
 * still complete and one that is already wrong.
 */
#include "TestEnvironment.h"
#include "app/HandOverRequest.h"

#include <QCoreApplication>
#include <QTest>

// What a later copy of the program sends the first: read back whole, and nothing else taken.
class HandOverRequestTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void refused_data();
    void refused();
};

void HandOverRequestTest::roundTrip_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::newRow("raise only") << QStringList{};
    QTest::newRow("one presentation") << QStringList{QStringLiteral("/home/a/Talk/Talk.plf")};
    // A line break ends a path, so one inside a name has to be escaped, and a name that really
    // contains "%0A" must not come back as a line break.
    QTest::newRow("names any file system takes")
        << QStringList{QStringLiteral("/home/a/写真 1.jpg"), QStringLiteral("/tmp/line\nbreak.jpg"),
                       QStringLiteral("/tmp/100%.jpg"), QStringLiteral("/tmp/%0A.bmp")};
}

void HandOverRequestTest::roundTrip()
{
    QFETCH(QStringList, files);
    const QByteArray bytes = EncodeHandOver(files);
    const HandOver request = ParseHandOver(bytes);
    QCOMPARE(request.status, files.isEmpty() ? HandOver::Status::Raise : HandOver::Status::Open);
    QCOMPARE(request.files, files);
    // However the socket cuts it, a part is never taken for the whole.
    for (qsizetype n = 0; n < bytes.size(); ++n)
        QCOMPARE(ParseHandOver(bytes.left(n)).status, HandOver::Status::Incomplete);
}

void HandOverRequestTest::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("another word") << QByteArray("quit\n");
    QTest::newRow("a longer word") << QByteArray("raised");
    QTest::newRow("raise with more") << QByteArray("raise\n/etc/passwd\n\n");
    QTest::newRow("a relative path") << QByteArray("open\nTalk.plf\n\n");
    QTest::newRow("no files") << QByteArray("open\n\n");
    QTest::newRow("more after the end") << QByteArray("open\n/a.jpg\n\n/b.jpg\n\n");
    // The escape decodes to a zero character, which no path can contain.
    QTest::newRow("a zero in a path") << QByteArray("open\n/a%00.jpg\n\n");
    QTest::newRow("too many files") << QByteArray("open\n") + QByteArray("/a.jpg\n").repeated(MaxHandOverFiles + 1);
    // The path never ends, but past the size limit the answer is Invalid and no longer Incomplete.
    QTest::newRow("too long") << QByteArray("open\n/") + QByteArray(MaxHandOverBytes, 'a');
}

void HandOverRequestTest::refused()
{
    QFETCH(QByteArray, bytes);
    const HandOver request = ParseHandOver(bytes);
    QCOMPARE(request.status, HandOver::Status::Invalid);
    // Paths read before the fault was found, such as /a.jpg in "more after the end", are not
    // passed on.
    QVERIFY(request.files.isEmpty());
}

KV_TEST_MAIN(HandOverRequestTest, QCoreApplication)
#include "HandOverRequestTest.moc"
