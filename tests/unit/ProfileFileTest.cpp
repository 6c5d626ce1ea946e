/*
 * Checks ProfileFile, which reads and edits INI text made of [section] headers and key=value
 * lines. Most tests work in memory: Parse takes the bytes, ReadString looks a value up or returns
 * the caller's default, SetString changes one line, and ToBytes gives the whole text back. The
 * last two tests go through Load and Save with real paths, including paths that are not regular
 * files.
 */
#include "TestEnvironment.h"
#include "app/ProfileFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// No state is shared between the slots: each builds its own ProfileFile, so they can be reordered
// or run singly.
class ProfileFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void read_data();
    void read();
    void bufferLimit_data();
    void bufferLimit();
    void setKeepsOtherBytes();
    void setAddsSectionAndKey();
    void setRefusesLineBreaks();
    void valuesWithBlanksRoundTrip();
    void saveCreatesFoldersAndLoadReadsBack();
    void loadIgnoresWhatIsNotAFile();
};

void ProfileFileTest::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");   // value of [S] K, default "def"
    QTest::newRow("plain") << QByteArray("[S]\nK=v\n") << QStringLiteral("v");
    // A result of "def" means that the lookup gave up and returned the default, which no row has
    // as a value in its file.
    QTest::newRow("missing key") << QByteArray("[S]\nX=v\n") << QStringLiteral("def");
    QTest::newRow("missing section") << QByteArray("[T]\nK=v\n") << QStringLiteral("def");
    QTest::newRow("names ignore case and blanks") << QByteArray("[ s ]\n  k  =  v  \n") << QStringLiteral("v");
    QTest::newRow("CR LF") << QByteArray("[S]\r\nK=v\r\n") << QStringLiteral("v");
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF[S]\nK=v") << QStringLiteral("v");
    QTest::newRow("first of two keys") << QByteArray("[S]\nK=1\nK=2\n") << QStringLiteral("1");
    // Only the first [S] is searched, so a key in a second section of the same name is not found.
    QTest::newRow("first of two sections") << QByteArray("[S]\nA=1\n[S]\nK=2\n") << QStringLiteral("def");
    QTest::newRow("key before any section") << QByteArray("K=v\n[S]\n") << QStringLiteral("def");
    QTest::newRow("key of the next section") << QByteArray("[S]\n[T]\nK=v\n") << QStringLiteral("def");
    QTest::newRow("quotes stripped") << QByteArray("[S]\nK=\" v \"\n") << QStringLiteral(" v ");
    QTest::newRow("unbalanced quote kept") << QByteArray("[S]\nK=\"v\n") << QStringLiteral("\"v");
    // A key that is present with nothing after '=' gives an empty text, not the default.
    QTest::newRow("empty value") << QByteArray("[S]\nK=\n") << QString();
    QTest::newRow("value with '='") << QByteArray("[S]\nK=a=b\n") << QStringLiteral("a=b");
    // A bare K already counts as the key, and the search ends there with the default; K=v below it
    // is not reached. In the next row the bare line has another name and is passed over.
    QTest::newRow("line without '=' hides the key") << QByteArray("[S]\nK\nK=v\n") << QStringLiteral("def");
    QTest::newRow("line without '=' of another key") << QByteArray("[S]\nX\nK=v\n") << QStringLiteral("v");
    QTest::newRow("comment") << QByteArray("[S]\n;K=x\nK=v\n") << QStringLiteral("v");
    // Without ']' the line opens no section, so K still belongs to [S].
    QTest::newRow("header without ']'") << QByteArray("[S]\n[T\nK=v\n") << QStringLiteral("v");
    // The length is given because QByteArray would otherwise end at the NUL: 12 bytes here, 13 in
    // the next two rows.
    QTest::newRow("text stops at NUL") << QByteArray("[S]\nK=ab\0cd\n", 12) << QStringLiteral("ab");
    // The line ends at the NUL and reads as a bare K, which hides the real key as above. In the
    // next row the NUL comes first, so nothing is left of the line and the search goes on.
    QTest::newRow("NUL in the key") << QByteArray("[S]\nK\0=x\nK=v\n", 13) << QStringLiteral("def");
    QTest::newRow("NUL before the key") << QByteArray("[S]\n\0K=x\nK=v\n", 13) << QStringLiteral("v");
    QTest::newRow("bad UTF-8") << QByteArray("[S]\n\xff\xfe=x\nK=\xe6\x97\xa5\n") << QStringLiteral("日");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("def");
}

void ProfileFileTest::read()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    ProfileFile profile;
    profile.Parse(file);
    QCOMPARE(profile.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("def")), expected);
}

// The size counts a terminator, so 5 leaves room for four UTF-16 units, and 0 means no limit. The
// emoji takes two units: "123" and its first half would fill the four, so the cut moves back to
// "123".
void ProfileFileTest::bufferLimit_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fits") << QStringLiteral("1234") << 5 << QStringLiteral("1234");
    QTest::newRow("one too many") << QStringLiteral("12345") << 5 << QStringLiteral("1234");
    QTest::newRow("no limit") << QString(300, u'x') << 0 << QString(300, u'x');
    QTest::newRow("never half a pair") << QStringLiteral("123\U0001F600") << 5 << QStringLiteral("123");
}

void ProfileFileTest::bufferLimit()
{
    QFETCH(QString, value);
    QFETCH(int, bufferSize);
    QFETCH(QString, expected);
    ProfileFile profile;
    profile.Parse("[S]\nK=" + value.toUtf8() + '\n');
    QCOMPARE(profile.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString(), bufferSize), expected);
    // The default text is cut the same way.
    QCOMPARE(profile.ReadString(QStringLiteral("S"), QStringLiteral("missing"), value, bufferSize), expected);
}

void ProfileFileTest::setKeepsOtherBytes()
{
    ProfileFile profile;
    // The bytes FF FE are not valid UTF-8. They must come out unchanged, so lines that are not
    // edited cannot be decoded and written again.
    const QByteArray before("; mine\n[Other]\nK=1\n\n[S]\nA=\xff\xfe\nk = old\n\nB=2\n[T]\nK=3\n");
    profile.Parse(before);
    QVERIFY(profile.SetString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("new")));
    // The line is replaced where it stands, with the caller's spelling of the key and no blanks:
    // "k = old" becomes "K=new".
    QCOMPARE(profile.ToBytes(),
             QByteArray("; mine\n[Other]\nK=1\n\n[S]\nA=\xff\xfe\nK=new\n\nB=2\n[T]\nK=3\n"));
    // "s" finds [S] without changing its header, and the new key goes after B=2, the last line
    // before [T].
    QVERIFY(profile.SetString(QStringLiteral("s"), QStringLiteral("C"), QStringLiteral("4")));
    QCOMPARE(profile.ToBytes(),
             QByteArray("; mine\n[Other]\nK=1\n\n[S]\nA=\xff\xfe\nK=new\n\nB=2\nC=4\n[T]\nK=3\n"));
}

void ProfileFileTest::setAddsSectionAndKey()
{
    ProfileFile profile;
    // The text has no line end, so one must be added before the new header, or both would share a
    // line. The second SetString must find the section that the first one made.
    profile.Parse("K=v");
    QVERIFY(profile.SetString(QStringLiteral("KVPX INIT DATA"), QStringLiteral("A"), QStringLiteral("1")));
    QVERIFY(profile.SetString(QStringLiteral("KVPX INIT DATA"), QStringLiteral("B"), QStringLiteral("2")));
    QCOMPARE(profile.ToBytes(), QByteArray("K=v\n[KVPX INIT DATA]\nA=1\nB=2\n"));
}

void ProfileFileTest::setRefusesLineBreaks()
{
    ProfileFile profile;
    profile.Parse("[S]\nK=old\n");
    // Written as it is, this value would become two lines, and the second would read as a key of
    // its own. A '=' in a key would likewise move the point where the line is split.
    QVERIFY(!profile.SetString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("a\nQUALITY_H=1")));
    QVERIFY(!profile.SetString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("a\rb")));
    QVERIFY(!profile.SetString(QStringLiteral("S"), QStringLiteral("K"), QString(QChar(0))));
    QVERIFY(!profile.SetString(QStringLiteral("S"), QStringLiteral("A=B"), QStringLiteral("x")));
    QCOMPARE(profile.ToBytes(), QByteArray("[S]\nK=old\n"));
}

void ProfileFileTest::valuesWithBlanksRoundTrip()
{
    // Reading trims blanks and strips a pair of quotes, so SetString has to protect such values
    // when it writes them. The test asks only for the same text back, not for a certain form in
    // the file.
    const QStringList values{QStringLiteral(" lead"), QStringLiteral("trail "),
                             QStringLiteral("\"quoted\""), QStringLiteral("'q'"),
                             QStringLiteral("フォルダ/名前"), QStringLiteral("a\"b")};
    for (const QString& value : values) {
        ProfileFile writer;
        QVERIFY(writer.SetString(QStringLiteral("S"), QStringLiteral("K"), value));
        ProfileFile reader;
        reader.Parse(writer.ToBytes());
        QCOMPARE(reader.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), value);
    }
}

void ProfileFileTest::saveCreatesFoldersAndLoadReadsBack()
{
    QTemporaryDir dir;
    // Neither a nor b exists yet, so Save has to create both folders.
    const QString path = dir.path() + QStringLiteral("/a/b/KVPX.INI");
    ProfileFile writer(path);
    QVERIFY(writer.SetString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("日本")));
    QVERIFY(writer.Save());
    ProfileFile reader(path);
    QVERIFY(reader.Load());
    QCOMPARE(reader.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("日本"));

    // A folder where the file should be: nothing to read, and the write fails without harm.
    const QString folder = dir.path() + QStringLiteral("/folder.ini");
    QVERIFY(QDir().mkdir(folder));
    ProfileFile blocked(folder);
    QVERIFY(!blocked.Load());
    QVERIFY(!blocked.Save());
    QVERIFY(QFileInfo(folder).isDir());
}

void ProfileFileTest::loadIgnoresWhatIsNotAFile()
{
    // A FIFO would block a plain read forever.
    QTemporaryDir dir;
    const QString fifo = dir.path() + QStringLiteral("/fifo.ini");
    // encodeName turns the path into the bytes that the system call expects. The result is
    // compared with 0 so that a failed mkfifo does not pass for a refused Load.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ProfileFile profile(fifo);
    QVERIFY(!profile.Load());
    // After the refused Load the profile has no content but can still be used: lookups return the
    // default.
    QCOMPARE(profile.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
}

KV_TEST_MAIN(ProfileFileTest, QCoreApplication)
#include "ProfileFileTest.moc"
