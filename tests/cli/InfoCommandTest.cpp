#include "KvpxRun.h"
#include "TestEnvironment.h"
#include "Utf16Bytes.h"
#include "app/LanguageResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A failed check marks the running test as failed but returns only from this helper, so the caller
// carries on. The file is closed on return and ready for the command to read.
void WriteChecked(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class InfoCommandTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void json();
    void summary();
    void summaryLabelsInTheLanguageOfTheTexts_data();
    void summaryLabelsInTheLanguageOfTheTexts();
    void unreadable_data();
    void unreadable();
    void usage_data();
    void usage();
    void summaryEscapesControlCharacters();
    void stopsAtFiveHundredEntries();

private:
    // Holds Talk.plf and two of the three images it lists. json() counts exactly 3 files here, so
    // a file added to this folder changes that test.
    QTemporaryDir m_stored;
    QString m_plf;
};

void InfoCommandTest::initTestCase()
{
    // gone.jpg is listed but never written, so it must be reported as missing. The last name
    // contains quotes and a comma: only the final ",0,0" may be split off, and the quotes belong
    // to the name. The text starts with a byte order mark and ends with a 16-bit zero; other
    // playlists in these tests have no mark and are read as well.
    m_plf = m_stored.filePath(QStringLiteral("Talk.plf"));
    WriteChecked(m_plf, Utf16(u"\uFEFF[Settings]\r\nInterval=10\r\nRepeat=1\r\nEnd=0\r\nEffect=2819\r\nSize=0\r\n[File]\r\n"
                            u"Talk-001.jpg,0,0\r\ngone.jpg,0,0\r\n\"写真\",1.jpg,0,0")
                          + QByteArray(2, '\0'));
    WriteChecked(m_stored.filePath(QStringLiteral("Talk-001.jpg")), "a");
    WriteChecked(m_stored.filePath(QStringLiteral("\"写真\",1.jpg")), "b");
}

void InfoCommandTest::json()
{
    // Taken before the run to be compared afterwards. entryList() sorts by name, so the two lists
    // can be compared directly, and m_stored's own folder is in both.
    const QStringList before = QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const KvpxRun r = RunKvpx({QStringLiteral("info"), m_plf, QStringLiteral("--json")});
    QCOMPARE(r.status, 0);
    // The exact text is compared, so the order of the keys and the spacing are fixed too. Repeat=1
    // becomes "on" and Effect=2819 a name, while interval, end and size stay numbers. Images that
    // were found and those that were not are in separate lists, each in the file's order.
    QCOMPARE(r.out, QStringLiteral("{\"readable\": true, \"settings\": {\"interval\": 10, \"repeat\": \"on\", \"end\": 0, "
                                   "\"effect\": \"wipe-left-to-right\", \"size\": 0}, \"images\": [\"Talk-001.jpg\",\"\\\"写真\\\",1.jpg\"], "
                                   "\"missing\": [\"gone.jpg\"]}\n"));
    QCOMPARE(r.err, QString());
    // The private working folder is gone again, and the file's folder is as it was.
    QCOMPARE(QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // The playlist and its two images.
    QCOMPARE(QDir(m_stored.path()).entryList(QDir::Files).size(), 3);
}

// Looks only for the parts that matter, such as Interval=10 shown as 10 seconds and Repeat=1 as
// on, plus one image that is there and one that is missing. The exact layout is left to the next
// test.
void InfoCommandTest::summary()
{
    const KvpxRun r = RunKvpx({QStringLiteral("info"), m_plf});
    QCOMPARE(r.status, 0);
    for (const QString& part : {QStringLiteral("10秒"), QStringLiteral("オン"), QStringLiteral("ワイプ\u3000左から右"),
                                QStringLiteral("Talk-001.jpg"), QStringLiteral("gone.jpg")})
        QVERIFY2(r.out.contains(part), qPrintable(part + QStringLiteral(" in ") + r.out));
}

// Both rows describe the same playlist, so they differ only in the words and in the padding that
// lines up the values. %1 stands for the path, which is known only when the test runs. End and
// Size do not appear in the summary, though the JSON has them.
void InfoCommandTest::summaryLabelsInTheLanguageOfTheTexts_data()
{
    QTest::addColumn<bool>("englishPack");
    QTest::addColumn<QString>("expected");
    QTest::newRow("built-in Japanese")
        << false
        << QStringLiteral("ファイル：          %1\n"
                          "表示間隔：          10秒 (10)\n"
                          "リピート：          オン (1)\n"
                          "表示切替効果：      ワイプ\u3000左から右 (2819)\n"
                          "画像：              2\n"
                          "    1  Talk-001.jpg\n"
                          "    2  \"写真\",1.jpg\n"
                          "見つからない画像：  1 （一覧にありますが、ファイルと同じフォルダにありません）\n"
                          "       gone.jpg\n");
    QTest::newRow("English pack")
        << true
        << QStringLiteral("File:      %1\n"
                          "Interval:  10 seconds (10)\n"
                          "Repeat:    On (1)\n"
                          "Effect:    Wipe: Left to Right (2819)\n"
                          "Images:    2\n"
                          "    1  Talk-001.jpg\n"
                          "    2  \"写真\",1.jpg\n"
                          "Missing:   1 (listed, but not found beside the file)\n"
                          "       gone.jpg\n");
}

void InfoCommandTest::summaryLabelsInTheLanguageOfTheTexts()
{
    QFETCH(bool, englishPack);
    QFETCH(QString, expected);
    // A null pack leaves the built-in Japanese texts in use.
    auto pack = englishPack ? LanguagePack::ChooseFor(LanguagePackFolder(), QLocale(QStringLiteral("en_US"))) : nullptr;
    // Stops the English row here if its pack was not found; otherwise the failure would only show
    // as a long difference between two languages.
    QCOMPARE(bool(pack), englishPack);
    const KvpxRun r = RunKvpx({QStringLiteral("info"), m_plf}, std::move(pack));
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, expected.arg(m_plf));
}

// With --json an unreadable file still gives one document on stdout, while the summary prints
// nothing there. Interval=15 is the refused value: the playlists that are read in these tests have
// 0 or 10.
void InfoCommandTest::unreadable_data()
{
    QTest::addColumn<QByteArray>("bytes");   // empty: no file at all
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("out");
    QTest::newRow("json, not in the format") << QByteArray("[Settings]") << QStringList{QStringLiteral("--json")}
                                             << QStringLiteral("{\"readable\": false}\n");
    QTest::newRow("json, no such file") << QByteArray() << QStringList{QStringLiteral("--json")}
                                        << QStringLiteral("{\"readable\": false}\n");
    QTest::newRow("summary, refused value") << Utf16(u"[Settings]\r\nInterval=15\r\nRepeat=0\r\nEnd=0\r\nEffect=0\r\nSize=0\r\n[File]\r\n")
                                            << QStringList{} << QString();
}

void InfoCommandTest::unreadable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, options);
    QFETCH(QString, out);
    // A new folder for each row, so the row without a file cannot find the bad.plf of the row
    // before.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bad.plf"));
    if (!bytes.isEmpty())
        WriteChecked(path, bytes);
    const KvpxRun r = RunKvpx(QStringList{QStringLiteral("info"), path} + options);
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, out);
    // The reason is expected on stderr in all three rows, with --json as well.
    QVERIFY2(r.err.contains(QStringLiteral("プレゼンテーションファイルが読み込めませんでした。")), qPrintable(r.err));
}

void InfoCommandTest::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no file") << QStringList{QStringLiteral("info")};
    QTest::newRow("two files") << QStringList{QStringLiteral("info"), QStringLiteral("a.plf"), QStringLiteral("b.plf")};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("info"), QStringLiteral("a.plf"), QStringLiteral("--xml")};
}

void InfoCommandTest::usage()
{
    QFETCH(QStringList, args);
    const KvpxRun r = RunKvpx(args);
    QCOMPARE(r.status, 2);
    // The usage text goes to stderr alone, so a script reading stdout gets nothing it could take
    // for a result.
    QVERIFY(r.out.isEmpty());
    QVERIFY(r.err.contains(QStringLiteral("Usage: kvpx info")));
}

void InfoCommandTest::summaryEscapesControlCharacters()
{
    // The lines of the list end with \r\n, so the single \n in the second name does not end its
    // entry and stays part of the name.
    QTemporaryDir folder;
    const QString plf = folder.filePath(QStringLiteral("Talk.plf"));
    // A name that sets the terminal's title, one that prints a line of its own, one that turns
    // the text around; the first is there, the others are missing.
    WriteChecked(plf, Utf16(u"[Settings]\r\nInterval=0\r\nRepeat=0\r\nEnd=0\r\nEffect=0\r\nSize=0\r\n[File]\r\n"
                          u"a\x1B]0;owned\x07.jpg,0,0\r\nb\nMissing:   0 .jpg,0,0\r\nc\u202Egpj.jpg,0,0")
                        + QByteArray(2, '\0'));
    WriteChecked(folder.filePath(QStringLiteral("a\x1B]0;owned\x07.jpg")), "a");
    const KvpxRun r = RunKvpx({QStringLiteral("info"), plf});
    QCOMPARE(r.status, 0);
    // Checks every character of the output, not only the names: the newline is the one control
    // character below 0x20 allowed, and U+202E may not appear anywhere.
    for (const QChar c : r.out)
        QVERIFY2(c == QLatin1Char('\n') || (c.unicode() >= 0x20 && c.unicode() != 0x202E), qPrintable(QString::number(c.unicode())));
    QVERIFY(r.out.contains(QStringLiteral("a\\x1B]0;owned\\x07.jpg\n")));
    QVERIFY(r.out.contains(QStringLiteral("b\\x0AMissing:   0 .jpg\n")));
    QVERIFY(r.out.contains(QStringLiteral("c\\u202Egpj.jpg\n")));
    // The name with a newline must not begin a line of its own that looks like the command's count
    // of missing images.
    QVERIFY(!r.out.contains(QStringLiteral("\nMissing:   0")));
    // JSON is escaped as JSON is.
    const KvpxRun json = RunKvpx({QStringLiteral("info"), QStringLiteral("--json"), plf});
    QVERIFY(json.out.contains(QStringLiteral("a\\u001b]0;owned\\u0007.jpg"), Qt::CaseInsensitive));
}

// A list of 10000 entries is shown only up to the 500th, but both outputs still tell the full
// number.
void InfoCommandTest::stopsAtFiveHundredEntries()
{
    QTemporaryDir folder;
    const QString plf = folder.filePath(QStringLiteral("Talk.plf"));
    QString entries;
    // The same name is used throughout, so a single image file makes all entries count as found.
    // Repeated entries are not merged: the JSON must have the name 500 times.
    for (int i = 0; i < 10000; ++i)
        entries += QStringLiteral("a.jpg,0,0\r\n");
    // Drops the last \r\n, so the final entry ends without a line break as in the other playlists.
    entries.chop(2);
    WriteChecked(plf, Utf16(u"[Settings]\r\nInterval=0\r\nRepeat=0\r\nEnd=0\r\nEffect=0\r\nSize=0\r\n[File]\r\n")
                        + Utf16(entries) + QByteArray(2, '\0'));
    WriteChecked(folder.filePath(QStringLiteral("a.jpg")), "a");
    const KvpxRun r = RunKvpx({QStringLiteral("info"), plf});
    QCOMPARE(r.status, 0);
    // 500 lines for the images leave fewer than 20 for the rest of the summary.
    QVERIFY(r.out.count(QLatin1Char('\n')) < 520);
    QVERIFY(r.out.contains(QStringLiteral("画像ファイルが10000枚あります。")));
    const KvpxRun json = RunKvpx({QStringLiteral("info"), QStringLiteral("--json"), plf});
    // The total comes as the last key of the document. The short playlist in json() has no such
    // key.
    QVERIFY(json.out.contains(QStringLiteral(", \"entries\": 10000}")));
    QCOMPARE(json.out.count(QStringLiteral("\"a.jpg\"")), 500);
}

KV_TEST_MAIN(InfoCommandTest, QCoreApplication)
#include "InfoCommandTest.moc"
