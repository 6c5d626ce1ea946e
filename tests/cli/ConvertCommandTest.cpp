/*
 * Runs the convert command inside the test process through RunCli and checks what a user or script
 * would see of it: exit status, text on both streams and the files left in the output folder.
 * Run() captures the two streams in m_out and m_err, so the checks after a call see that call
 * alone. Every deck and output folder lies in one temporary directory that the tests share, which
 * is why the tests use different folder names. The statuses expected are 0 for a conversion, 1 for
 * a refused deck or an interrupted run and 2 for a wrong command line.
 */
#include "ImageTestTools.h"
#include "KvpxRun.h"
#include "TestEnvironment.h"
#include "ScriptedOfficeEngine.h"
#include "SignalWhileOfficeReads.h"
#include "TestDecks.h"
#include "TestPdf.h"
#include "app/MessageFormat.h"
#include "session/Session.h"
#include "app/TextTable.h"
#include "cli/Cli.h"
#include "imaging/JpegEncoder.h"
#include "document/PresentationFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>
#include <thread>
#include <unistd.h>

// A PDF deck needs no office, so the command's whole path runs here in a blink; the office's
// decks are converted for real in the slow tests.
class ConvertCommandTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls these slots itself, in the order declared. One ending in _data is no test: it
    // fills the rows for the slot of the same name without the suffix, which then runs once for
    // each row.
    void initTestCase();
    void usageErrors_data();
    void usageErrors();
    void convertsIntoTheFolder();
    void jsonReport();
    void refusedDeck();
    void deckWithoutSlidesIsRefused();
    void hiddenSlides_data();
    void hiddenSlides();
    void interruptEndsTheOffice_data();
    void interruptEndsTheOffice();
    void qualityFromTheSettings_data();
    void qualityFromTheSettings();

private:
    // Without a session, kvpx builds its own from the settings file, as it does when run.
    int Run(const QStringList& args, Session* session = nullptr);
    // The one JSON document a refused --json run printed: not converted, no images.
    QJsonObject FailureDocument() const;
    // Returns the path of the written file inside m_dir, or an empty string if the file cannot be
    // opened. A file of the same name is overwritten.
    QString WriteFile(const QString& name, const QByteArray& bytes);

    // Lives as long as the test object and removes its contents with it, so files from earlier
    // tests and rows are still there when later ones run.
    QTemporaryDir m_dir;
    QString m_out;
    QString m_err;
};

// Qt Test calls this once before the tests and runs none of them if it fails, so the others use
// m_dir without checking it again.
void ConvertCommandTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

int ConvertCommandTest::Run(const QStringList& args, Session* session)
{
    // The streams append to these strings. Without clearing, the second run in jsonReport() would
    // leave two JSON documents in m_out and its parse would fail.
    m_out.clear();
    m_err.clear();
    QTextStream out(&m_out), err(&m_err);
    // Callers pass only what follows the command's name; "convert" always goes first.
    const QStringList words = QStringList{QStringLiteral("convert")} + args;
    const int status = session ? RunCli(*session, words, out, err) : RunCli(words, out, err);
    out.flush();
    err.flush();
    return status;
}

QString ConvertCommandTest::WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    // WriteOnly truncates, so data rows that reuse a name such as talk.pptx or one.pdf start from
    // an empty file.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    // The file is closed, and its buffer written out, when it goes out of scope here, so the bytes
    // are on disk before a caller hands the path to the command.
    return path;
}

// Each row breaks one rule of the command line: an output folder must be given, there is exactly
// one deck, and the quality and the options must be known. The decks named here are not created by
// the test.
void ConvertCommandTest::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no output folder") << QStringList{QStringLiteral("deck.pdf")};
    QTest::newRow("no deck") << QStringList{QStringLiteral("-o"), QStringLiteral("out")};
    QTest::newRow("two decks") << QStringList{QStringLiteral("-o"), QStringLiteral("out"), QStringLiteral("a.ppt"),
                                              QStringLiteral("b.ppt")};
    QTest::newRow("unknown quality") << QStringList{QStringLiteral("--quality"), QStringLiteral("low"),
                                                    QStringLiteral("-o"), QStringLiteral("out"), QStringLiteral("a.ppt")};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--fast"), QStringLiteral("-o"),
                                                   QStringLiteral("out"), QStringLiteral("a.ppt")};
}

void ConvertCommandTest::usageErrors()
{
    QFETCH(QStringList, args);
    // Status 2 tells a wrong command line from a deck that was refused, which gives 1.
    QCOMPARE(Run(args), 2);
    QVERIFY(m_err.contains(QStringLiteral("Usage: kvpx convert")));
}

void ConvertCommandTest::convertsIntoTheFolder()
{
    // The name has two dots, and only the last part may be dropped: q3.review.pdf has to give
    // q3.review.plf, not q3.plf. The three pages are 4:3, 16:9 and upright 3:4.
    const QString deck = WriteFile(QStringLiteral("q3.review.pdf"),
                                   MakeTestPdf({{720, 540}, {793.7008, 446.4567}, {540, 720}}, "Impress"));
    // Neither stick nor show exists yet, so the command has to create both levels.
    const QString folder = m_dir.filePath(QStringLiteral("stick/show"));
    QCOMPARE(Run({QStringLiteral("--quality"), QStringLiteral("high"), QStringLiteral("-o"), folder, deck}), 0);
    // Not a terminal: one line a step, never glued together by carriage returns.
    QVERIFY2(m_err.contains(QStringLiteral("kvpx convert: 1/3\nkvpx convert: 2/3\nkvpx convert: 3/3\n")), qPrintable(m_err));
    QVERIFY2(!m_err.contains(u'\r'), qPrintable(m_err));

    QStringList names;
    QVERIFY(ReadEntryNames(QDir(folder).filePath(QStringLiteral("q3.review.plf")), names));
    // The order counts as well as the names: the entries must follow the order of the pages.
    QCOMPARE(names, (QStringList{QStringLiteral("PPTConvD-001.jpg"), QStringLiteral("PPTConvD-002.jpg"),
                                 QStringLiteral("PPTConvD-003.jpg")}));
    // The longer side becomes 1024 and the other follows the page's shape: 540/720 * 1024 = 768,
    // 446.4567/793.7008 * 1024 = 576, and for the upright page the width is 540/720 * 1024 = 768.
    const QList<QSize> sizes{{1024, 768}, {1024, 576}, {768, 1024}};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(QImageReader(QDir(folder).filePath(names.at(i))).size(), sizes.at(i));
}

void ConvertCommandTest::jsonReport()
{
    const QString deck = WriteFile(QStringLiteral("two.pdf"), MakeTestPdf({{720, 540}, {720, 540}}, "x"));
    const QString folder = m_dir.filePath(QStringLiteral("json"));
    QCOMPARE(Run({QStringLiteral("--json"), QStringLiteral("-o"), folder, deck}), 0);
    QJsonParseError error;
    // The whole of stdout is parsed, so progress or a summary printed there beside the document
    // would show up as a parse error.
    const QJsonDocument document = QJsonDocument::fromJson(m_out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject object = document.object();
    QCOMPARE(object.value(QStringLiteral("slides")).toInt(), 2);
    QCOMPARE(object.value(QStringLiteral("images")).toArray(),
             QJsonArray({QStringLiteral("PPTConvD-001.jpg"), QStringLiteral("PPTConvD-002.jpg")}));
    QCOMPARE(object.value(QStringLiteral("skipped")).toArray(), QJsonArray());

    // A conversion that ends early (slide 3 of 5 cannot be drawn) reports the slides it did.
    Session session;
    // The maker has to be set before Run(), which passes this session to the command. The scripted
    // engine then stands in for the office.
    session.SetOfficeEngineMaker([] {
        auto engine = std::make_unique<ScriptedOfficeEngine>();
        engine->slideCount = 5;
        // Slides 1 and 2 are exported before the failure at 3, so the report below must say 2
        // slides and list 2 images, and the status is still 0.
        engine->failingExports = {3};
        return engine;
    });
    const QString early = m_dir.filePath(QStringLiteral("json-early"));
    // Two bytes are enough for a deck here, because the number of slides comes from the scripted
    // engine and not from the file.
    QCOMPARE(Run({QStringLiteral("--json"), QStringLiteral("-o"), early, WriteFile(QStringLiteral("five.pptx"), "PK")},
                 &session),
             0);
    const QJsonObject ended = QJsonDocument::fromJson(m_out.toUtf8()).object();
    QCOMPARE(ended.value(QStringLiteral("slides")).toInt(), 2);
    QCOMPARE(ended.value(QStringLiteral("images")).toArray().size(), 2);
    // The document is a single line with one newline at its end, so a script can read it as one
    // line.
    QCOMPARE(m_out.count(QLatin1Char('\n')), 1);
}

// Returns an empty object if stdout does not hold what is expected. The callers look for a message
// in the result, so their check then fails and prints m_out.
QJsonObject ConvertCommandTest::FailureDocument() const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(m_out.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || m_out.count(QLatin1Char('\n')) != 1)
        return {};
    const QJsonObject object = document.object();
    // Compared as a JSON value on purpose: a missing "converted" is undefined and differs from
    // false, while toBool() would turn it into false and let it pass.
    if (object.value(QStringLiteral("converted")) != QJsonValue(false) || !object.value(QStringLiteral("images")).toArray().isEmpty())
        return {};
    return object;
}

void ConvertCommandTest::refusedDeck()
{
    // The header is that of a PDF, but nothing usable follows, so the deck is refused for its
    // content and not for its name.
    const QString deck = WriteFile(QStringLiteral("broken.pdf"), QByteArray("%PDF-1.4\ntruncated"));
    const QString folder = m_dir.filePath(QStringLiteral("refused"));
    QCOMPARE(Run({QStringLiteral("--json"), QStringLiteral("-o"), folder, deck}), 1);
    // With --json the message still goes to stderr for a person to read. Here it may have other
    // text around it; in the JSON array below it must be an element by itself.
    QVERIFY2(m_err.contains(QStringLiteral("選択されたPowerPointファイルの読込みに失敗しました。")), qPrintable(m_err));
    // A script reading stdout still gets its one document, with the reason.
    const QJsonObject refusal = FailureDocument();
    QVERIFY2(refusal.value(QStringLiteral("messages")).toArray().contains(
                 QStringLiteral("選択されたPowerPointファイルの読込みに失敗しました。")),
             qPrintable(m_out));
    // Hidden files are listed too, so a leftover whose name starts with a dot would be noticed. A
    // folder that was never created also gives an empty list and passes.
    QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Nothing to convert is a refusal that names the deck: no "0 slides" success, no empty .plf.
void ConvertCommandTest::deckWithoutSlidesIsRefused()
{
    QFile fixture(FixturePath(QStringLiteral("decks/px__test__no-slides.pptx")));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    // The copy has a name of its own, with a space in it, so the message can only pass if it names
    // the deck the user gave.
    const QString deck = WriteFile(QStringLiteral("empty talk.pptx"), fixture.readAll());
    const QString folder = m_dir.filePath(QStringLiteral("no-slides"));
    QCOMPARE(Run({QStringLiteral("--json"), QStringLiteral("-o"), folder, deck}), 1);
    QVERIFY2(m_err.contains(QStringLiteral("empty talk.pptx")), qPrintable(m_err));
    QVERIFY2(!m_err.contains(QStringLiteral("0 slides")), qPrintable(m_err));
    const QJsonObject refusal = FailureDocument();
    // first() of an empty array gives an undefined value and toString() then an empty string, so
    // an empty FailureDocument() fails this check without a crash.
    QVERIFY2(refusal.value(QStringLiteral("messages")).toArray().first().toString().contains(QStringLiteral("empty talk.pptx")),
             qPrintable(m_out));
    QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The deck has 5 slides, of which 2 and 4 are hidden: taking them gives 5 images and message 1181,
// leaving them out gives 5 - 2 = 3 images and message 1183. The rows with --json have no summary,
// as they are checked through the report instead.
void ConvertCommandTest::hiddenSlides_data()
{
    QTest::addColumn<bool>("skip");
    QTest::addColumn<bool>("json");
    QTest::addColumn<int>("images");
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("summary");   // the last line without --json
    QTest::newRow("taken") << false << false << 5 << 1181 << u": "_qs + Text(1408, {5, 5}) + Text(1410, {2});
    QTest::newRow("left out") << true << false << 3 << 1183 << u": "_qs + Text(1408, {3, 3}) + Text(1412, {2});
    QTest::newRow("taken, json") << false << true << 5 << 1181 << QString();
    QTest::newRow("left out, json") << true << true << 3 << 1183 << QString();
}

void ConvertCommandTest::hiddenSlides()
{
    QFETCH(bool, skip);
    QFETCH(bool, json);
    QFETCH(int, images);
    QFETCH(int, message);
    QFETCH(QString, summary);
    // The desktop program's choice is to leave them out: the command line alone decides.
    Session session;
    session.Settings().SKIP_HIDDEN_SLIDES = 1;
    session.SetOfficeEngineMaker([] {
        auto engine = std::make_unique<ScriptedOfficeEngine>();
        // Has to agree with the 5 slides of the deck written below. Which slides are hidden is
        // given to the pptx alone.
        engine->slideCount = 5;
        return engine;
    });
    const QString deck = WriteFile(QStringLiteral("talk.pptx"), TestDecks::PptxWithHiddenSlides(5, {2, 4}));
    // Each combination of the two flags has its own folder, so images of another row cannot get
    // into the result.
    const QString folder = m_dir.filePath(QStringLiteral("hidden-%1-%2").arg(skip).arg(json));
    QStringList args{QStringLiteral("-o"), folder, deck};
    if (skip)
        args.prepend(QStringLiteral("--skip-hidden"));
    if (json)
        args.prepend(QStringLiteral("--json"));
    QCOMPARE(Run(args, &session), 0);
    QStringList names;
    QVERIFY(ReadEntryNames(QDir(folder).filePath(QStringLiteral("talk.plf")), names));
    QCOMPARE(names.size(), images);
    // Built from the program's own text table with the deck's name and the 2 hidden slides filled
    // in. It is expected on stderr with and without --json.
    const QString told = FormatMessageText(TextTable::BuiltIn()->Text(message), {QStringLiteral("talk.pptx"), 2});
    QVERIFY2(m_err.contains(told), qPrintable(m_err));
    if (json) {
        const QJsonObject report = QJsonDocument::fromJson(m_out.toUtf8()).object();
        QCOMPARE(report.value(QStringLiteral("slides")).toInt(), images);
        QCOMPARE(report.value(QStringLiteral("hidden")).toInt(), 2);
        QCOMPARE(report.value(QStringLiteral("hiddenLeftOut")).toBool(), skip);
    } else {
        // The summary must be the very last line. It starts at the colon, so what the command
        // prints before that is left open.
        QVERIFY2(m_out.endsWith(summary + QLatin1Char('\n')), qPrintable(m_out));
    }
}

void ConvertCommandTest::interruptEndsTheOffice_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl-C") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("terminal closed") << SIGHUP;
}

void ConvertCommandTest::interruptEndsTheOffice()
{
    QFETCH(int, signal);
    // With a null second argument sigaction only reads the current handling. It must be read
    // before the run, as it is what the run has to restore.
    struct sigaction before = {};
    ::sigaction(signal, nullptr, &before);
    Session session;
    // Created before Run(), which blocks until the command ends, so that the signal can arrive
    // while the run is going on.
    SignalWhileOfficeReads interrupt(session, signal);
    const QString deck = WriteFile(QStringLiteral("slow.ppt"), QByteArray(100, 'x'));
    const QString folder = m_dir.filePath(QStringLiteral("interrupted"));
    // The status is kept for later because a failed QCOMPARE leaves the function at once, and
    // Join() would then be skipped.
    const int status = Run({QStringLiteral("-o"), folder, deck}, &session);
    interrupt.Join();
    QCOMPARE(status, 1);
    // Both numbers are 0, as no slide was finished, and the folder must be empty to match.
    QVERIFY2(m_err.contains(Text(1413, {0, 0})), qPrintable(m_err));
    QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The handling from before is back: the command changed nothing for the rest of the process.
    struct sigaction after = {};
    ::sigaction(signal, nullptr, &after);
    QVERIFY(after.sa_handler == before.sa_handler);
}

// The file written for a format other than 0 sets QUALITY_H=97 and QUALITY_M=81. Format 1 picks
// the first and format 2 the second, unless --quality says otherwise. Both differ from the 92 used
// without a file, so the number shows where the quality came from.
void ConvertCommandTest::qualityFromTheSettings_data()
{
    QTest::addColumn<int>("format");   // CONV_DEFAULT_FORMAT in the settings file, 0: no file
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("quality");
    const QString quality = QStringLiteral("--quality");
    QTest::newRow("no settings file: standard") << 0 << QStringList{} << 92;
    QTest::newRow("high in the settings") << 1 << QStringList{} << 97;
    QTest::newRow("standard in the settings") << 2 << QStringList{} << 81;
    QTest::newRow("--quality standard overrides high") << 1 << QStringList{quality, QStringLiteral("standard")} << 81;
    QTest::newRow("--quality high overrides standard") << 2 << QStringList{quality, QStringLiteral("high")} << 97;
}

// Finds the quality used from the JPEG's quantisation table, which depends on the quality and not
// on the picture. A blank 8x8 image encoded at the expected quality therefore serves as the
// reference for a whole slide.
void ConvertCommandTest::qualityFromTheSettings()
{
    QFETCH(int, format);
    QFETCH(QStringList, options);
    QFETCH(int, quality);
    const SettingsFileFixture settings(format == 0 ? QByteArray()
                                                   : "[KVPX INIT DATA]\r\nCONV_DEFAULT_FORMAT=" + QByteArray::number(format)
                                                         + "\r\nQUALITY_H=97\r\nQUALITY_M=81\r\n");
    QVERIFY(settings.Placed());
    const QString deck = WriteFile(QStringLiteral("one.pdf"), MakeTestPdf({{720, 540}}, "x"));
    // The number of option words keeps rows with the same format apart: settings-1-0 has no
    // option, settings-1-2 has --quality and its value.
    const QString folder = m_dir.filePath(QStringLiteral("settings-%1-%2").arg(format).arg(options.size()));
    // No session is passed, so the command reads the settings file placed above.
    QCOMPARE(Run(QStringList{QStringLiteral("-o"), folder, deck} + options), 0);
    const QByteArray slide = ImageTestTools::ReadBytes(QDir(folder).filePath(QStringLiteral("PPTConvD-001.jpg")));
    // Without this, two empty tables would compare as equal and the test would prove nothing.
    QVERIFY(!ImageTestTools::MainQuantisationTable(slide).isEmpty());
    QCOMPARE(ImageTestTools::MainQuantisationTable(slide),
             ImageTestTools::MainQuantisationTable(EncodeJpeg(QImage(8, 8, QImage::Format_RGB888), quality)));
    QVERIFY(settings.Untouched());
}

KV_TEST_MAIN(ConvertCommandTest, QGuiApplication)
#include "ConvertCommandTest.moc"
