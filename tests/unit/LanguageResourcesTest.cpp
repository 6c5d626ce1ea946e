/*
 * Builds small binary resource packs with Qt's rcc tool, opens them with LanguagePack::OpenIn and
 * checks what a Session then says: its texts, its language, its messages and the paths of its
 * resources. BuildPack writes the packs to numbered folders in one temporary directory, mostly
 * from the standard files that initTestCase prepares, so those files must be ready before a test
 * runs. Other tests follow how long a pack's resources stay readable while a session or a text
 * table holds them. A folder without a readable pack yields a null pack, and the session then
 * keeps the program's own texts.
 */
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "app/LanguagePack.h"
#include "app/LanguageResources.h"
#include "app/Messages.h"
#include "session/Session.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class LanguageResourcesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase once before the tests. A slot ending in _data is not a test
    // itself: it supplies the rows for the slot of the same name, which then runs once for each
    // row.
    void initTestCase();
    void noPackUsesBuiltInTexts();
    void everyLookupComesFromThePack();
    void languageOfTexts_data();
    void languageOfTexts();
    void packsSideBySide();
    void packGoesWithItsLastHolder();
    void packVersion_data();
    void packVersion();
    void unreadablePack_data();
    void unreadablePack();
    void programVersion();

private:
    // Builds LangRC_trial.rcc in a new folder from the given files (name -> bytes).
    QString BuildPack(const QMap<QString, QByteArray>& files);

    // Holds the folders of the whole run and is removed, with the packs in it, when the test
    // object goes.
    QTemporaryDir m_dir;
    // Raised by both BuildPack and unreadablePack, so no folder is used twice: after pack1 and
    // pack2 the next bad folder is bad3.
    int m_packs = 0;
    // Tests that need other contents change a copy, so this map stays the same for the tests that
    // follow.
    QMap<QString, QByteArray> m_standardFiles;
};

// Returns the folder holding the pack, not the pack file, because that is what OpenIn takes. A
// null string means that a file could not be written or that rcc failed.
QString LanguageResourcesTest::BuildPack(const QMap<QString, QByteArray>& files)
{
    const QString folder = m_dir.path() + QStringLiteral("/pack%1").arg(++m_packs);
    QDir().mkpath(folder + QStringLiteral("/src"));
    // The prefix and the relative name make up the resource path: images/open.png is found under
    // /kvlang/images/open.png.
    QByteArray qrc = "<RCC><qresource prefix=\"/kvlang\">\n";
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString path = folder + QStringLiteral("/src/") + it.key();
        // A key may name a subfolder, as images/open.png does, and QFile creates no folders.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(it.value());
        // rcc reads these names relative to the folder of the .qrc file, which is why pack.qrc
        // goes into src beside them. They enter the XML unescaped, so a key must not contain
        // characters such as & or <.
        qrc += "<file>" + it.key().toUtf8() + "</file>\n";
    }
    qrc += "</qresource></RCC>\n";
    QFile qrcFile(folder + QStringLiteral("/src/pack.qrc"));
    if (!qrcFile.open(QIODevice::WriteOnly))
        return QString();
    qrcFile.write(qrc);
    // rcc is another process and reads the file from disk, so the buffered text has to be written
    // out before it starts.
    qrcFile.close();
    QProcess rcc;
    rcc.start(RccExecutable(),
              {QStringLiteral("-binary"), qrcFile.fileName(), QStringLiteral("-o"),
               folder + u'/' + QString::fromLatin1(LanguagePackName)});
    // waitForFinished is also false when rcc could not be started, so a missing tool ends here as
    // well as a run of over a minute.
    if (!rcc.waitForFinished(60000) || rcc.exitCode() != 0)
        return QString();
    return folder;
}

void LanguageResourcesTest::initTestCase()
{
    // One plain red image in a lossless format: a pixel read back through the pack can be compared
    // exactly.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // Numbers 103 and 185 have no row here; everyLookupComesFromThePack relies on that to see what
    // a missing text does. The spaces around the text of 213 must survive the reading, while the
    // line end of version.txt must not.
    m_standardFiles = {
        {QStringLiteral("strings.tsv"),
         QByteArray("# pack\n102\tKorvantaplex pack\n169\tconversion failed\n180\toverwrite?\n213\t high \n")},
        {QStringLiteral("version.txt"), QByteArray("2.3.4.5\n")},
        {QStringLiteral("images/open.png"), png},
    };
}

void LanguageResourcesTest::noPackUsesBuiltInTexts()
{
    // The packs lie in subfolders, never in this folder itself, so there is none to find here,
    // whatever ran before.
    QVERIFY(!LanguagePack::OpenIn(m_dir.path()));
    Session session;
    TestMessageSink sink(session);
    QVERIFY(!session.Pack());
    QCOMPARE(session.Text(102), QStringLiteral("Korvantaplex trial"));
    // The built-in texts are Japanese, and the session says so whatever the locale of the machine.
    QCOMPARE(session.LanguageOfTexts(), QStringLiteral("ja"));
    QCOMPARE(session.Texts().ResourcePath(QStringLiteral("strings.tsv")), QStringLiteral(":/kv/strings.tsv"));
    QVERIFY(QFile::exists(session.Texts().ResourcePath(QStringLiteral("strings.tsv"))));
    QCOMPARE(session.Messages().Show(169), int(IDOK));
    QCOMPARE(sink.shown().first().text, QStringLiteral("ファイルの変換に失敗しました。"));
    QVERIFY(sink.numbers() == QList<int>{169});
}

void LanguageResourcesTest::languageOfTexts_data()
{
    QTest::addColumn<QByteArray>("language");   // the pack's language.txt; null for none
    QTest::addColumn<QString>("expected");      // empty: the user's language
    QTest::newRow("pack says English") << QByteArray("en\n") << QStringLiteral("en");
    QTest::newRow("pack says German") << QByteArray("de_DE") << QStringLiteral("de_DE");
    QTest::newRow("pack says nothing") << QByteArray() << QString();
    QTest::newRow("pack says nonsense") << QByteArray("\xff\x01zz-") << QString();
}

void LanguageResourcesTest::languageOfTexts()
{
    QFETCH(QByteArray, language);
    QFETCH(QString, expected);
    QMap<QString, QByteArray> files = m_standardFiles;
    // The test is for null, not empty: a null value leaves the file out of the pack altogether.
    if (!language.isNull())
        files.insert(QStringLiteral("language.txt"), language);
    Session session;
    session.UseLanguagePack(LanguagePack::OpenIn(BuildPack(files)));
    QVERIFY(session.Pack());
    // The user's language depends on the machine, so it is asked for here rather than written into
    // the rows.
    QCOMPARE(session.LanguageOfTexts(), expected.isEmpty() ? QLocale::system().name() : expected);
    // A session doing part of its work speaks, and says, the same language.
    Session part;
    part.ShareTextsOf(session);
    QCOMPARE(part.LanguageOfTexts(), session.LanguageOfTexts());
    QCOMPARE(part.Text(102), session.Text(102));
}

void LanguageResourcesTest::everyLookupComesFromThePack()
{
    const QString folder = BuildPack(m_standardFiles);
    QVERIFY(!folder.isEmpty());
    Session session;
    TestMessageSink sink(session);
    session.UseLanguagePack(LanguagePack::OpenIn(folder));
    QVERIFY(session.Pack());
    QCOMPARE(session.Pack()->Path(), folder + QStringLiteral("/LangRC_trial.rcc"));
    QCOMPARE(session.Pack()->Version(), QStringLiteral("2.3.4.5"));

    QCOMPARE(session.Text(102), QStringLiteral("Korvantaplex pack"));
    QCOMPARE(session.Text(213), QStringLiteral(" high "));
    // What the pack lacks is missing: no text falls back to the program's own.
    QCOMPARE(session.Text(103), QString());

    // The messages set before the pack was taken speak it too.
    sink.ScriptAnswers({IDOK, IDNO});
    QCOMPARE(session.Messages().Show(169), int(IDOK));
    QCOMPARE(session.Messages().Show(180), int(IDNO));
    QCOMPARE(sink.shown().at(0).text, QStringLiteral("conversion failed"));
    QCOMPARE(sink.shown().at(1).text, QStringLiteral("overwrite?"));
    // A box whose text the pack lacks still shows, with an empty text.
    QCOMPARE(session.Messages().Show(185), int(IDOK));
    QCOMPARE(sink.shown().at(2).text, QString());

    const QString image = session.Texts().ResourcePath(QStringLiteral("images/open.png"));
    // Only the end of the path is compared: what stands before /kvlang differs from one opened
    // pack to the next.
    QVERIFY(image.endsWith(QStringLiteral("/kvlang/images/open.png")));
    QCOMPARE(QImage(image).pixelColor(0, 0), QColor(Qt::red));
    // The program's own resources stay reachable for what never comes from a pack.
    QCOMPARE(ProgramResourcePath(QStringLiteral("strings.tsv")), QStringLiteral(":/kv/strings.tsv"));
    QVERIFY(QFile::exists(ProgramResourcePath(QStringLiteral("strings.tsv"))));
}

void LanguageResourcesTest::packsSideBySide()
{
    // Two sessions, each with a pack of its own (or the same pack twice): each speaks its own.
    QMap<QString, QByteArray> other = m_standardFiles;
    other.insert(QStringLiteral("strings.tsv"), QByteArray("102\tthe other pack\n"));
    const QString first = BuildPack(m_standardFiles);
    Session one;
    Session two;
    Session three;
    // Sessions one and three open the same file separately. Each opening gets a root of its own,
    // without which dropping one would take the resources from the other.
    one.UseLanguagePack(LanguagePack::OpenIn(first));
    two.UseLanguagePack(LanguagePack::OpenIn(BuildPack(other)));
    three.UseLanguagePack(LanguagePack::OpenIn(first));
    QVERIFY(one.Pack() && two.Pack() && three.Pack());
    QCOMPARE(one.Text(102), QStringLiteral("Korvantaplex pack"));
    QCOMPARE(two.Text(102), QStringLiteral("the other pack"));
    QCOMPARE(three.Text(102), QStringLiteral("Korvantaplex pack"));
    QVERIFY(one.Texts().Root() != three.Texts().Root());
    // One going takes nothing from the other that holds the same file.
    const QString image = three.Texts().ResourcePath(QStringLiteral("images/open.png"));
    // Both paths are taken while session one still has its pack; afterwards its Texts() would give
    // paths of the built-in resources.
    const QString gone = one.Texts().ResourcePath(QStringLiteral("images/open.png"));
    QVERIFY(QFile::exists(gone));
    // Nothing else holds this pack, so its resources go at once and the session returns to the
    // built-in texts.
    one.UseLanguagePack(nullptr);
    QCOMPARE(one.Text(102), QStringLiteral("Korvantaplex trial"));
    QVERIFY(!QFile::exists(gone));
    QVERIFY(QFile::exists(image));
    QCOMPARE(two.Text(102), QStringLiteral("the other pack"));
}

void LanguageResourcesTest::packGoesWithItsLastHolder()
{
    const QString folder = BuildPack(m_standardFiles);
    auto pack = LanguagePack::OpenIn(folder);
    QVERIFY(pack);
    // A path is only a string and keeps nothing alive, so it can show when the resources
    // disappear.
    const QString strings = pack->Texts()->ResourcePath(QStringLiteral("strings.tsv"));
    QVERIFY(QFile::exists(strings));
    // A job still holding the texts keeps them and the pack's files.
    std::shared_ptr<const TextTable> held = pack->Texts();
    // The table alone now keeps the resources registered. They go only when held, the last
    // reference, is reset below.
    pack.reset();
    QVERIFY(QFile::exists(strings));
    QCOMPARE(held->Text(102), QStringLiteral("Korvantaplex pack"));
    held.reset();
    QVERIFY(!QFile::exists(strings));
    // Opening it again, from the same folder, works.
    pack = LanguagePack::OpenIn(folder);
    QVERIFY(pack);
    QCOMPARE(pack->Texts()->Text(102), QStringLiteral("Korvantaplex pack"));
}

void LanguageResourcesTest::packVersion_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("four numbers") << QByteArray("1.2.3.4") << QStringLiteral("1.2.3.4");
    // Space and line ends around the number are dropped and missing parts are filled with zeros,
    // so 2.1 becomes 2.1.0.0.
    QTest::newRow("padded") << QByteArray(" 2.1\r\n") << QStringLiteral("2.1.0.0");
    QTest::newRow("five numbers") << QByteArray("1.2.3.4.5") << QString();
    QTest::newRow("words") << QByteArray("version one") << QString();
    QTest::newRow("empty part") << QByteArray("1..2") << QString();
    QTest::newRow("sign") << QByteArray("+1.2.3.4") << QString();
    // Each part must fit in 16 bits, at most 65535, so 70000 makes the whole version invalid.
    QTest::newRow("above 16 bits") << QByteArray("70000.0.0.0") << QString();
    QTest::newRow("missing") << QByteArray() << QString();
}

void LanguageResourcesTest::packVersion()
{
    QFETCH(QByteArray, version);
    QFETCH(QString, expected);
    QMap<QString, QByteArray> files{{QStringLiteral("strings.tsv"), QByteArray("102\tx\n")}};
    if (!version.isEmpty())
        files.insert(QStringLiteral("version.txt"), version);
    const auto pack = LanguagePack::OpenIn(BuildPack(files));
    // A bad or missing version does not make the pack unusable: it still opens, and only its
    // version is empty.
    QVERIFY(pack);
    QCOMPARE(pack->Version(), expected);
}

void LanguageResourcesTest::unreadablePack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("folder");
    QTest::newRow("empty file") << QByteArray() << false;
    // The length is given because the bytes contain a zero, at which a QByteArray made from a
    // plain literal would end. The same holds for the next row.
    QTest::newRow("not a resource file") << QByteArray("MZ\x90\0garbage garbage garbage", 25) << false;
    QTest::newRow("truncated header") << QByteArray("qres\0\0\0\x03", 8) << false;
    QTest::newRow("a folder of that name") << QByteArray() << true;
}

void LanguageResourcesTest::unreadablePack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, folder);
    const QString dir = m_dir.path() + QStringLiteral("/bad%1").arg(++m_packs);
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + u'/' + QString::fromLatin1(LanguagePackName);
    if (folder) {
        // Something of the right name exists but cannot be read as a file, which a mere check for
        // existence would miss.
        QVERIFY(QDir().mkdir(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    Session session;
    TestMessageSink sink(session);
    // OpenIn gives null here, and passing that on is allowed: the session keeps its built-in texts
    // and no message is shown.
    session.UseLanguagePack(LanguagePack::OpenIn(dir));
    QVERIFY(!session.Pack());
    QCOMPARE(session.Text(102), QStringLiteral("Korvantaplex trial"));
    QVERIFY(sink.shown().isEmpty());
}

void LanguageResourcesTest::programVersion()
{
    QCOMPARE(ProgramVersion(), QStringLiteral(KV_VERSION_STRING ".0.0.0").section(u'.', 0, 3));
    QCOMPARE(ProgramVersion().split(u'.').size(), 4);
}

KV_TEST_MAIN(LanguageResourcesTest, QCoreApplication)
#include "LanguageResourcesTest.moc"
