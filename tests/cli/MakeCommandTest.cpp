/*
 * Feeds command lines to kvpx make and checks the exit status, the two output streams and the
 * files left in the target folder. One deck and two images are written once into a folder that the
 * tests share, while each run stores into a temporary folder or file system made for that test.
 * The statuses expected here are 0 for stored, 1 for refused or failed, 2 for a malformed command
 * line and 3 for stored with some inputs left out. Messages are looked up by number through Text,
 * so the checks hold no wording of their own. One test also builds the same presentation through
 * the session's jobs and save functions and compares the files.
 */
#include "ImageFixtures.h"
#include "ImageTestTools.h"
#include "KvpxRun.h"
#include "ScopedTmpfs.h"
#include "SignalWhileOfficeReads.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestPdf.h"
#include "Utf16Bytes.h"
#include "document/AddImagesInput.h"
#include "app/MessageFormat.h"
#include "session/Session.h"
#include "session/ConversionJob.h"
#include "session/AddImagesJob.h"
#include "conversion/ConversionWorker.h"
#include "document/AddImagesWorker.h"
#include "document/PresentationFile.h"
#include "document/SaveAsFolder.h"
#include "document/SaveToFolder.h"
#include "imaging/ExifHeaderWriter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using ImageTestTools::ReadBytes;
using ImageTestTools::WriteBytes;

// kvpx make from decks and images: the stored presentation as the desktop program's save as
// makes it, the options, the name rules, replacing, and media that fail.
class MakeCommandTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds the tests through these private slots: initTestCase runs first, and a slot
    // ending in _data fills the rows for the slot of the same name without the ending. A new test
    // has to be declared here to be run.
    void initTestCase();
    void storesAsSaveAsDoes();
    void imagesAroundADeckKeepTheirPlaces();
    void optionsBecomeTheirCodes_data();
    void optionsBecomeTheirCodes();
    void usageErrors_data();
    void usageErrors();
    void nameRefusals_data();
    void nameRefusals();
    void replaceOnlyWhenAsked();
    void skippedInputs();
    void unreadablePhotosAreSkipped();
    void phonePhotosAreImages();
    void refusedBeforeAnyWork_data();
    void refusedBeforeAnyWork();
    void failingMedium_data();
    void failingMedium();
    void interruptStoresNothing();

private:
    KvpxRun Make(const QStringList& args);
    QString Input(const QString& name, const QByteArray& bytes);

    // Holds the inputs for the life of the test object and is deleted with it. Presentations are
    // stored elsewhere, so checks that a target folder is empty are not upset by input files.
    QTemporaryDir m_dir;
    QString m_deck;
    QString m_landscape;
    QString m_portrait;
};

namespace {

// The image bytes with the moment of writing left out: the only part two saves may differ in.
QByteArray WithoutDateTime(QByteArray bytes)
{
    // The size check leaves a file too short to hold the field unchanged. One byte less than the
    // field is blanked, so its last byte, where an Exif date has its closing null, is still
    // compared.
    if (bytes.size() >= ExifDateTimeOffset + ExifDateTimeSize)
        bytes.replace(ExifDateTimeOffset, ExifDateTimeSize - 1, QByteArray(ExifDateTimeSize - 1, ' '));
    return bytes;
}

} // namespace

void MakeCommandTest::initTestCase()
{
    // A failed check in initTestCase keeps Qt Test from running the tests, so none of them starts
    // without the shared inputs.
    QVERIFY(m_dir.isValid());
    // A PDF deck needs no office: two slides, landscape and portrait.
    m_deck = Input(QStringLiteral("deck.pdf"), MakeTestPdf({{720, 540}, {540, 720}}, "Impress"));
    // The two images differ in shape, so the size of a stored image tells which input it came
    // from: 640x480 becomes 1024x768 and 300x400 becomes 768x1024. Their names sort the other way
    // round from the order used in storesAsSaveAsDoes, so sorting by name would show there.
    m_landscape = Input(QStringLiteral("b-landscape.jpg"), ImageFixtures::JpegBytes(QSize(640, 480), Qt::darkCyan, QStringLiteral("L")));
    m_portrait = Input(QStringLiteral("a-portrait.jpg"), ImageFixtures::JpegBytes(QSize(300, 400), Qt::darkRed, QStringLiteral("P")));
}

// Puts the command word in front, so callers pass options and inputs only. A run that needs
// another language pack or a session of its own calls RunKvpx or RunCli directly.
KvpxRun MakeCommandTest::Make(const QStringList& args)
{
    return RunKvpx(QStringList{QStringLiteral("make")} + args);
}

// Gives back the full path of the written file, or an empty string when it could not be written.
QString MakeCommandTest::Input(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    return WriteBytes(path, bytes) ? path : QString();
}

// An image after a deck goes after the deck's slides, not next to the image before them.
void MakeCommandTest::imagesAroundADeckKeepTheirPlaces()
{
    QTemporaryDir stick;
    // The deck brings a landscape and then a portrait slide, so the expected shapes are portrait,
    // landscape, portrait, landscape. Were the last image put straight after the first one, the
    // third file would be 1024x768 instead of 768x1024.
    const KvpxRun r = Make({QStringLiteral("--name"), QStringLiteral("Talk"), QStringLiteral("-o"), stick.path(), m_portrait,
                            m_deck, m_landscape});
    QCOMPARE(r.status, 0);
    const QString folder = stick.filePath(QStringLiteral("Talk"));
    const QList<QSize> sizes{{768, 1024}, {1024, 768}, {768, 1024}, {1024, 768}};
    // The number is padded to three digits, so i = 0 reads Talk-001.jpg.
    for (int i = 0; i < sizes.size(); ++i)
        QCOMPARE(QImageReader(folder + QStringLiteral("/Talk-%1.jpg").arg(i + 1, 3, 10, QLatin1Char('0'))).size(),
                 sizes.at(i));
}

void MakeCommandTest::storesAsSaveAsDoes()
{
    QTemporaryDir stick;
    // The images after the deck in the order given, not in name order.
    const KvpxRun r = Make({QStringLiteral("--interval"), QStringLiteral("30"), QStringLiteral("--repeat"), QStringLiteral("on"),
                            QStringLiteral("--effect"), QStringLiteral("wipe-top-to-bottom"), QStringLiteral("--json"),
                            QStringLiteral("--name"), QStringLiteral("Talk"), QStringLiteral("-o"), stick.path(), m_deck,
                            m_landscape, m_portrait});
    QCOMPARE(r.status, 0);
    const QString folder = stick.filePath(QStringLiteral("Talk"));
    // Compared as text, not parsed, so the order of the keys, the spacing and the single closing
    // line break are all fixed for scripts that read it.
    QCOMPARE(r.out, QStringLiteral("{\"presentation\": \"%1/Talk.plf\", \"images\": 4, \"skipped\": [], "
                                   "\"settings\": {\"interval\": 30, \"repeat\": \"on\", \"effect\": \"wipe-top-to-bottom\"}, \"hidden\": 0}\n")
                        .arg(folder));
    // The deck's slide count, 2, is reported on the error stream, which keeps standard output to
    // the JSON alone.
    QVERIFY2(r.err.contains(QStringLiteral("deck.pdf: ") + Text(1402, {2})), qPrintable(r.err));

    const QStringList stored{QStringLiteral("Talk-001.jpg"), QStringLiteral("Talk-002.jpg"),
                             QStringLiteral("Talk-003.jpg"), QStringLiteral("Talk-004.jpg")};
    QCOMPARE(Files(folder), stored + QStringList{QStringLiteral("Talk.plf")});
    // Pins the record byte for byte: the options arrive as Interval=30, Repeat=1 and Effect=2820,
    // the images stand in stored order, and the last one is followed by two zero bytes instead of
    // a line break.
    QCOMPARE(ReadBytes(folder + QStringLiteral("/Talk.plf")),
             Utf16(u"[Settings]\r\nInterval=30\r\nRepeat=1\r\nEnd=0\r\nEffect=2820\r\nSize=0\r\n[File]\r\n"
                   u"Talk-001.jpg,0,0\r\nTalk-002.jpg,0,0\r\nTalk-003.jpg,0,0\r\nTalk-004.jpg,0,0")
                 + QByteArray(2, '\0'));
    const QList<QSize> sizes{{1024, 768}, {768, 1024}, {1024, 768}, {768, 1024}};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(QImageReader(folder + QLatin1Char('/') + stored.at(i)).size(), sizes.at(i));

    // The same list through the desktop program's own jobs and save as, in a session of its own.
    Session session;
    QTemporaryDir working;
    // The jobs and SaveToFolder work with this folder, so it is set before the first job runs.
    session.SetWorkingFolder(working.path());
    session.Document().Reset();
    ConversionResult converted;
    QVERIFY(ConversionJob(session, m_deck, JobReport(), WorkerStatusFlag(WorkerStatus::Running), &converted));
    // The slides go into the document before the images are added, which gives the order of the
    // command line above: deck, landscape, portrait.
    for (const QString& slide : std::as_const(converted.slides))
        QVERIFY(session.Document().AppendPlain(slide, 0, 0));
    AddImagesInput added{{m_landscape, m_portrait}, -1, true, false};
    AddImagesResult made;
    // Adding takes two steps: the job makes the images and hands back their names, then
    // PlaceAddedImages enters those names in the document using the same input. Without the second
    // step the document would hold the two slides only.
    QVERIFY(AddImagesJob(session, added, JobReport(), WorkerStatusFlag(WorkerStatus::Running), &made));
    QVERIFY(PlaceAddedImages(session.Document(), added, made.names));
    // The same settings as the command line gave, here as the numbers the record stores: 30
    // seconds, 1 for on and 2820 for wipe-top-to-bottom.
    QVERIFY(session.Document().SetInterval(30) && session.Document().SetRepeat(1) && session.Document().SetEffect(2820));
    QTemporaryDir other;
    const SaveAsFolder target = PrepareSaveAsFolder(other.path(), QStringLiteral("Talk"), Messenger());
    QCOMPARE(target.outcome, SaveAsFolder::Outcome::Ready);
    // The target is named without an extension, as both the record and the numbered images take
    // their names from it.
    QCOMPARE(SaveToFolder(session.Document(), session.WorkingFolder(), target.folder + QStringLiteral("/Talk"), Messenger()),
             SaveResult::Success);

    // Both folders must list the same names first, because the loop below walks only the names in
    // the folder made by kvpx and would not notice an extra file on the other side.
    QCOMPARE(Files(target.folder), Files(folder));
    for (const QString& name : Files(folder)) {
        const QByteArray made = ReadBytes(folder + QLatin1Char('/') + name);
        // Two empty reads would compare as equal, so an empty file is ruled out before the
        // comparison.
        QVERIFY(!made.isEmpty());
        QVERIFY2(WithoutDateTime(made) == WithoutDateTime(ReadBytes(target.folder + QLatin1Char('/') + name)),
                 qPrintable(name));
    }
    // And kvpx check finds it fit to play.
    QCOMPARE(RunKvpx({QStringLiteral("check"), folder}).status, 0);
}

void MakeCommandTest::optionsBecomeTheirCodes_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<SlideShowSettings>("settings");
    // Each row expects a whole SlideShowSettings, so an option that also changed another setting
    // would fail. As the rows show, the first value is the interval, the second the repeat and the
    // fourth the effect; the other two stay 0.
    const auto effect = [](const char* name, std::uint16_t code) {
        QTest::addRow("effect %s", name) << QStringList{QStringLiteral("--effect"), QString::fromLatin1(name)}
                                         << SlideShowSettings{0, 0, 0, code, 0};
    };
    // The slide and wipe codes follow a pattern: 1283 is 5 * 256 + 3 and 2819 is 11 * 256 + 3,
    // both left to right. The low part is 1 for right to left, 2 for bottom to top, 3 for left to
    // right and 4 for top to bottom, so a mix-up of directions shows as a difference of a few
    // units.
    effect("off", 0);
    effect("slide-left-to-right", 1283);
    effect("slide-right-to-left", 1281);
    effect("slide-top-to-bottom", 1284);
    effect("slide-bottom-to-top", 1282);
    effect("wipe-left-to-right", 2819);
    effect("wipe-right-to-left", 2817);
    effect("wipe-top-to-bottom", 2820);
    effect("wipe-bottom-to-top", 2818);
    effect("dissolve", 1537);
    // The cast is written out because braces do not accept a silent narrowing from int.
    for (int seconds : {0, 5, 10, 30, 60, 300})
        QTest::addRow("interval %d", seconds) << QStringList{QStringLiteral("--interval"), QString::number(seconds)}
                                              << SlideShowSettings{std::uint16_t(seconds), 0, 0, 0, 0};
    QTest::newRow("repeat on") << QStringList{QStringLiteral("--repeat"), QStringLiteral("on")} << SlideShowSettings{0, 1, 0, 0, 0};
    QTest::newRow("repeat off") << QStringList{QStringLiteral("--repeat"), QStringLiteral("off")} << SlideShowSettings{};
    // No options at all must give the same record as everything switched off, all zeros.
    QTest::newRow("defaults") << QStringList{} << SlideShowSettings{};
}

void MakeCommandTest::optionsBecomeTheirCodes()
{
    QFETCH(QStringList, options);
    QFETCH(SlideShowSettings, settings);
    QTemporaryDir stick;
    const KvpxRun r = Make(options + QStringList{QStringLiteral("--name"), QStringLiteral("Show"), QStringLiteral("-o"),
                                                 stick.path(), m_landscape});
    QCOMPARE(r.status, 0);
    // The settings are read back from the stored record and not from the command's output, so the
    // row proves what a player of the file would find.
    Presentation record;
    QVERIFY(ReadPresentationRecord(stick.filePath(QStringLiteral("Show/Show.plf")), record));
    QCOMPARE(record.Settings(), settings);
    QCOMPARE(record.Count(), 1);
}

void MakeCommandTest::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    const QString name = QStringLiteral("--name");
    const QString o = QStringLiteral("-o");
    // Every row is a command line with a single flaw and is otherwise complete, so the refusal can
    // only come from that flaw. A new option value that is to be refused needs the name, folder
    // and input as well.
    QTest::newRow("interval 15") << QStringList{QStringLiteral("--interval"), QStringLiteral("15"), name, QStringLiteral("T"), o, QStringLiteral("."), QStringLiteral("a.jpg")};
    // 65541 is 65536 + 5, so cut down to 16 bits it would become 5, an interval that is accepted.
    // The row makes sure the value is checked before it is narrowed.
    QTest::newRow("interval 65541") << QStringList{QStringLiteral("--interval"), QStringLiteral("65541"), name, QStringLiteral("T"), o, QStringLiteral("."), QStringLiteral("a.jpg")};
    QTest::newRow("repeat yes") << QStringList{QStringLiteral("--repeat"), QStringLiteral("yes"), name, QStringLiteral("T"), o, QStringLiteral("."), QStringLiteral("a.jpg")};
    QTest::newRow("effect fade") << QStringList{QStringLiteral("--effect"), QStringLiteral("fade"), name, QStringLiteral("T"), o, QStringLiteral("."), QStringLiteral("a.jpg")};
    QTest::newRow("quality best") << QStringList{QStringLiteral("--quality"), QStringLiteral("best"), name, QStringLiteral("T"), o, QStringLiteral("."), QStringLiteral("a.jpg")};
    QTest::newRow("no name") << QStringList{o, QStringLiteral("."), QStringLiteral("a.jpg")};
    QTest::newRow("no folder") << QStringList{name, QStringLiteral("T"), QStringLiteral("a.jpg")};
    QTest::newRow("no input") << QStringList{name, QStringLiteral("T"), o, QStringLiteral(".")};
}

void MakeCommandTest::usageErrors()
{
    QFETCH(QStringList, args);
    const KvpxRun r = Make(args);
    // A malformed line ends with 2 and shows the usage, which sets it apart from a well-formed
    // request that is refused with 1, as in nameRefusals.
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(QStringLiteral("Usage: kvpx make")), qPrintable(r.err));
}

void MakeCommandTest::nameRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("folderLength");   // of the folder stored in; 0: a short one
    QTest::addColumn<int>("message");
    QTest::newRow("61 characters") << QString(61, u'x') << 0 << 228;
    QTest::newRow("a separator") << QStringLiteral("a/b") << 0 << 192;
    QTest::newRow("a colon") << QStringLiteral("a:b") << 0 << 192;
    QTest::newRow("dot dot") << QStringLiteral("..") << 0 << 192;
    QTest::newRow("ends in a dot") << QStringLiteral("Talk.") << 0 << 1202;
    QTest::newRow("ends in a space") << QStringLiteral("Talk ") << 0 << 1202;
    QTest::newRow("a device") << QStringLiteral("CON") << 0 << 1201;
    // folder + 2 * name + 10 > 255
    QTest::newRow("path too long") << QString(23, u'n') << 200 << 113;
}

void MakeCommandTest::nameRefusals()
{
    QFETCH(QString, name);
    QFETCH(int, folderLength);
    QFETCH(int, message);
    QTemporaryDir stick;
    QString folder = stick.path();
    if (folderLength > 0) {
        // Fills the path up to the exact length with one subfolder: a temporary path of 20
        // characters gets a slash and 179 letters, 20 + 1 + 179 = 200. The temporary path must
        // therefore be shorter than the length asked for by at least two characters.
        folder += QLatin1Char('/') + QString(folderLength - folder.size() - 1, u'd');
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(folder.size(), folderLength);
    }
    const KvpxRun r = Make({QStringLiteral("--name"), name, QStringLiteral("-o"), folder, m_landscape});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(Text(message)), qPrintable(r.err));
    // A full medium says how much the presentation needs and how much there is.
    if (message == 185) {
        static const QRegularExpression room(QStringLiteral("必要な空き容量: [0-9.]+ [kMG]B、現在の空き容量: [0-9.]+ [kMG]?B"));
        QVERIFY2(r.err.contains(room), qPrintable(r.err));
    }
    // A refused name leaves no trace: nothing on standard output, and not even an empty
    // presentation folder in the target.
    QVERIFY(r.out.isEmpty());
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    if (folderLength > 0) {
        // One character less passes (200 + 44 + 10 = 254).
        QCOMPARE(Make({QStringLiteral("--name"), name.chopped(1), QStringLiteral("-o"), folder, m_landscape}).status, 0);
    }
}

void MakeCommandTest::replaceOnlyWhenAsked()
{
    QTemporaryDir stick;
    // The name is given with its extension, yet the folder below is plain Talk and the record
    // Talk.plf, so the extension is not doubled.
    const QStringList target{QStringLiteral("--name"), QStringLiteral("Talk.plf"), QStringLiteral("-o"), stick.path()};
    QCOMPARE(Make(target + QStringList{m_deck, m_landscape}).status, 0);
    const QString folder = stick.filePath(QStringLiteral("Talk"));
    QVERIFY(WriteBytes(folder + QStringLiteral("/notes.txt"), "mine"));
    const QByteArray firstPlf = ReadBytes(folder + QStringLiteral("/Talk.plf"));

    // A folder holding a presentation is refused as the question's No would, and left as it is.
    KvpxRun r = Make(target + QStringList{m_portrait});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(Text(1100)), qPrintable(r.err));
    QCOMPARE(ReadBytes(folder + QStringLiteral("/Talk.plf")), firstPlf);
    // Two slides, one image, the record and notes.txt: the refused run neither removed nor added a
    // file.
    QCOMPARE(Files(folder).size(), 5);
    // Said in the language of the pack kvpx speaks, as every message of its run.
    auto english = LanguagePack::OpenIn(LanguagePackFolder() + QStringLiteral("/en"));
    QVERIFY(english);
    // The text is fetched now because the pack is moved into the run below and must not be used
    // afterwards. It must also differ from the default pack's text, or the check could not tell
    // which language was spoken.
    const QString refusal = english->Texts()->Text(1100);
    QVERIFY(!refusal.isEmpty() && refusal != Text(1100));
    r = RunKvpx(QStringList{QStringLiteral("make")} + target + QStringList{m_portrait}, std::move(english));
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(refusal), qPrintable(r.err));

    // --replace deletes the old presentation with its images first; other files stay.
    r = Make(QStringList{QStringLiteral("--replace")} + target + QStringList{m_portrait});
    QCOMPARE(r.status, 0);
    // Talk-002.jpg and Talk-003.jpg of the old presentation are gone although the new one has a
    // single image. The extra parentheses keep the commas inside the braces from splitting the
    // macro's arguments.
    QCOMPARE(Files(folder), (QStringList{QStringLiteral("Talk-001.jpg"), QStringLiteral("Talk.plf"), QStringLiteral("notes.txt")}));
    // The old first image was the deck's landscape slide, 1024x768, so the portrait size proves
    // that the file was written anew.
    QCOMPARE(QImageReader(folder + QStringLiteral("/Talk-001.jpg")).size(), QSize(768, 1024));
}

void MakeCommandTest::skippedInputs()
{
    QTemporaryDir stick;
    // The two bad files fail for different reasons: this one is turned down with message 1101,
    // while the one named .jpg gets as far as being read and is reported with 1260 and a second
    // line giving the cause.
    const QString notes = Input(QStringLiteral("notes.txt"), "not a picture");
    const QString broken = Input(QStringLiteral("broken.jpg"), "not a JPEG either");
    // A deck without slides gives nothing: a refusal of its own, named, not a silent nothing.
    QFile emptyDeck(FixturePath(QStringLiteral("decks/px__test__no-slides.pptx")));
    QVERIFY(emptyDeck.open(QIODevice::ReadOnly));
    const QString noSlides = Input(QStringLiteral("no slides.pptx"), emptyDeck.readAll());
    const KvpxRun r = Make({QStringLiteral("--json"), QStringLiteral("--name"), QStringLiteral("Talk"), QStringLiteral("-o"),
                            stick.path(), notes, m_landscape, broken, noSlides});
    QCOMPARE(r.status, 3);   // stored, some inputs left out
    const QJsonObject report = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(report.value(QStringLiteral("images")).toInt(), 1);
    // The skipped inputs are listed in the order given, each under the full path from the command
    // line, while the messages use the bare file name.
    QCOMPARE(report.value(QStringLiteral("skipped")).toArray(),
             (QJsonArray{QJsonObject{{QStringLiteral("input"), notes}, {QStringLiteral("message"), Text(1101, {QStringLiteral("notes.txt")})}},
                         QJsonObject{{QStringLiteral("input"), broken}, {QStringLiteral("message"), Text(1260, {QStringLiteral("broken.jpg")}) + u'\n' + Text(1267)}},
                         QJsonObject{{QStringLiteral("input"), noSlides}, {QStringLiteral("message"), Text(1200, {QStringLiteral("no slides.pptx")})}}}));
    QCOMPARE(Files(stick.filePath(QStringLiteral("Talk"))), (QStringList{QStringLiteral("Talk-001.jpg"), QStringLiteral("Talk.plf")}));
}

// A photo that cannot be read at all is the photo's fault: the others are stored, and the
// status says that some inputs were left out.
void MakeCommandTest::unreadablePhotosAreSkipped()
{
    QTemporaryDir stick;
    // Only the path is made; no file is ever written there.
    const QString missing = m_dir.filePath(QStringLiteral("gone.jpg"));
    const QString big = m_dir.filePath(QStringLiteral("big.jpg"));
    QFile file(big);   // sparse, over the read bound
    // 300 * 1024 * 1024 is 314,572,800 bytes. Resizing sets the length without writing that much
    // data.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(300LL * 1024 * 1024));
    file.close();
    const KvpxRun r = Make({QStringLiteral("--json"), QStringLiteral("--name"), QStringLiteral("Talk"), QStringLiteral("-o"),
                            stick.path(), m_landscape, missing, big, m_portrait});
    QCOMPARE(r.status, 3);
    const QJsonObject report = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(report.value(QStringLiteral("images")).toInt(), 2);
    // Both photos share message 1260, and the second line tells them apart: 1264 for the missing
    // file, 1265 for the one that is too large.
    QCOMPARE(report.value(QStringLiteral("skipped")).toArray(),
             (QJsonArray{QJsonObject{{QStringLiteral("input"), missing}, {QStringLiteral("message"), Text(1260, {QStringLiteral("gone.jpg")}) + u'\n' + Text(1264)}},
                         QJsonObject{{QStringLiteral("input"), big}, {QStringLiteral("message"), Text(1260, {QStringLiteral("big.jpg")}) + u'\n' + Text(1265)}}}));
    // The numbers close up over the skipped inputs: the portrait was fourth on the command line
    // but is stored as Talk-002.jpg, which its size confirms below.
    QCOMPARE(Files(stick.filePath(QStringLiteral("Talk"))),
             (QStringList{QStringLiteral("Talk-001.jpg"), QStringLiteral("Talk-002.jpg"), QStringLiteral("Talk.plf")}));
    QCOMPARE(QImageReader(stick.filePath(QStringLiteral("Talk/Talk-002.jpg"))).size(), QSize(768, 1024));
}

void MakeCommandTest::phonePhotosAreImages()
{
    // Taken by their extension, in any case, like the other images.
    const QString png = Input(QStringLiteral("phone.png"), QByteArray());
    QVERIFY(ImageTestTools::DetailedPicture(320, 240).save(png));
    QStringList photos;
    // The endings differ in kind and in case, so .HEIC in capitals has to be accepted like .heif
    // and .avif.
    for (const auto& [encoder, name] : {std::pair{"heif-enc", "p1.HEIC"}, std::pair{"heif-enc", "p2.heif"},
                                        std::pair{"avifenc", "p3.avif"}}) {
        const QString tool = QString::fromLatin1(encoder);
        const QString photo = m_dir.filePath(QString::fromLatin1(name));
        QStringList args{png, photo};
        // heif-enc takes its output after -o, while avifenc takes input and output one after the
        // other.
        if (tool == QLatin1String("heif-enc"))
            args = QStringList{png, QStringLiteral("-o"), photo};
        bool ok = false;
        ImageTestTools::RunTool(tool, args, &ok);
        if (!ok)
            QSKIP(qPrintable(tool + QStringLiteral(" is missing (Debian packages libheif-examples, libavif-bin)")));
        photos.append(photo);
    }
    QTemporaryDir stick;
    const KvpxRun r = Make(QStringList{QStringLiteral("--json"), QStringLiteral("--name"), QStringLiteral("Phone"),
                                       QStringLiteral("-o"), stick.path()} + photos);
    QCOMPARE(r.status, 0);
    const QJsonObject report = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(report.value(QStringLiteral("images")).toInt(), 3);
    QCOMPARE(report.value(QStringLiteral("skipped")).toArray(), QJsonArray());
    // The third image is the AVIF one; its 320x240 picture is enlarged to fill 1024x768, like the
    // other landscape images.
    QCOMPARE(QImageReader(stick.filePath(QStringLiteral("Phone/Phone-003.jpg"))).size(), QSize(1024, 768));
}

void MakeCommandTest::refusedBeforeAnyWork_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("nothing left to store") << QStringLiteral("nothing");
    QTest::newRow("501 images") << QStringLiteral("too many");
    QTest::newRow("a folder that is not there") << QStringLiteral("no folder");
}

void MakeCommandTest::refusedBeforeAnyWork()
{
    QFETCH(QString, what);
    QTemporaryDir stick;
    QString folder = stick.path();
    QStringList inputs{m_landscape};
    QString expected;
    if (what == QLatin1String("nothing")) {
        // A file of no bytes is the only input, so once it is left out there is nothing to store
        // and the run is refused. That differs from skippedInputs, where one good image is enough
        // to store and end with 3.
        inputs = {Input(QStringLiteral("empty.jpg"), QByteArray())};
        expected = Text(1102);
    } else if (what == QLatin1String("too many")) {
        inputs.clear();
        // The same file 501 times is enough, since repeated inputs are counted one by one.
        for (int i = 0; i < 501; ++i)
            inputs << m_landscape;
        expected = Text(177);
    } else {
        // This folder is never created. The check on the stick itself would also notice if the run
        // had made it.
        folder = stick.filePath(QStringLiteral("not-mounted"));
        expected = Text(160);
    }
    const KvpxRun r = Make(QStringList{QStringLiteral("--name"), QStringLiteral("Talk"), QStringLiteral("-o"), folder} + inputs);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(expected), qPrintable(r.err));
    QCOMPARE(QDir(stick.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // The run's private working folder is gone too.
    QCOMPARE(QDir(QDir::tempPath()).entryList({QStringLiteral("kvpx-make-*")}, QDir::AllEntries), QStringList());
}

void MakeCommandTest::failingMedium_data()
{
    QTest::addColumn<QString>("options");   // of the tmpfs
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("message");
    QTest::addColumn<bool>("json");
    // Room for the folder and a part of the images.
    QTest::newRow("full") << QStringLiteral("size=32k") << false << 185 << false;
    QTest::newRow("write-protected") << QStringLiteral("size=1m") << true << 166 << false;
    // A script still gets its one JSON document, saying why nothing was stored.
    QTest::newRow("full, JSON") << QStringLiteral("size=32k") << false << 185 << true;
}

void MakeCommandTest::failingMedium()
{
    QFETCH(QString, options);
    QFETCH(bool, readOnly);
    QFETCH(int, message);
    QFETCH(bool, json);
    ScopedTmpfs medium(options.toLatin1().constData());
    // Without the mount there is no medium that can be full or write-protected, so the rows are
    // skipped instead of failing for want of rights.
    if (!medium.Mounted())
        QSKIP("needs root to mount a file system");
    if (readOnly)
        QVERIFY(medium.RemountReadOnly());
    QStringList args{QStringLiteral("--name"), QStringLiteral("Talk"), QStringLiteral("-o"), medium.Path(), m_deck,
                     m_landscape, m_portrait};
    if (json)
        args.prepend(QStringLiteral("--json"));
    const KvpxRun r = Make(args);
    QCOMPARE(r.status, 1);
    // The message goes to the error stream with --json as well; the JSON document comes on top of
    // it.
    QVERIFY2(r.err.contains(Text(message)), qPrintable(r.err));
    if (json) {
        QJsonParseError error;
        const QJsonObject report = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        // Exactly one line break means that the document is a single line with nothing before or
        // after it.
        QCOMPARE(r.out.count(u'\n'), 1);
        // The key has to be there with the value null: a missing key reads as undefined, for which
        // isNull is false.
        QVERIFY(report.value(QStringLiteral("presentation")).isNull());
        // The default of -1 tells a missing count from a real 0.
        QCOMPARE(report.value(QStringLiteral("images")).toInt(-1), 0);
        const QJsonArray messages = report.value(QStringLiteral("messages")).toArray();
        // Only the beginning is compared, which leaves room for details after the message text.
        QVERIFY2(!messages.isEmpty() && messages.first().toString().startsWith(Text(message)), qPrintable(r.out));
    } else {
        QVERIFY(r.out.isEmpty());
    }
    // Neither is written to: the images can never fit on the full one, which is known before
    // the store begins.
    QVERIFY(!r.err.contains(QStringLiteral("storing 1/")));
    // Nothing that could pass for a presentation stays on the medium.
    QCOMPARE(QDir(medium.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void MakeCommandTest::interruptStoresNothing()
{
    // Ctrl-C while the office reads the second input: the images before it are made, and thrown
    // away with the rest.
    Session session;
    // Set up before the run, so that it is in place when the second input is reached, and tied to
    // the same session that RunCli is given below.
    SignalWhileOfficeReads interrupt(session, SIGINT);
    QTemporaryDir stick;
    // The content is no real presentation. The test ends at the interrupt while the file is being
    // read, so no slides are needed from it.
    const QString deck = Input(QStringLiteral("slow.pptx"), QByteArray(100, 'x'));
    KvpxRun r;
    QTextStream out(&r.out), err(&r.err);
    r.status = RunCli(session, {QStringLiteral("make"), QStringLiteral("--name"), QStringLiteral("Talk"), QStringLiteral("-o"),
                                stick.path(), m_landscape, deck},
                      out, err);
    // Joined before anything is checked, so the helper has finished with the session and the
    // signal by then.
    interrupt.Join();
    // The stream holds text back in a buffer, so r.err is complete only after the flush.
    err.flush();
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(Text(1103)), qPrintable(r.err));
    QCOMPARE(QDir(stick.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // The pattern covers the whole temporary folder, so this check expects that no other kvpx make
    // is running there at the same time.
    QCOMPARE(QDir(QDir::tempPath()).entryList({QStringLiteral("kvpx-make-*")}, QDir::AllEntries), QStringList());
}

// The .moc include after this is needed because the Q_OBJECT class is declared in a .cpp file and
// not in a header.
KV_TEST_MAIN(MakeCommandTest, QGuiApplication)
#include "MakeCommandTest.moc"
