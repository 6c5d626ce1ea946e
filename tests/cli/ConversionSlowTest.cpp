#include "LocalWebServer.h"
#include "TestDecks.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestMessageSink.h"
#include "app/MessageFormat.h"
#include "app/RunFolders.h"
#include "app/TextTable.h"
#include "cli/Cli.h"
#include "conversion/ConversionWorker.h"
#include "conversion/DeckInspection.h"
#include "conversion/LibreOfficeEngine.h"
#include "conversion/OfficeJobFolder.h"
#include "conversion/OfficeSandbox.h"
#include "conversion/ZipArchive.h"
#include "session/Session.h"
#include "document/Presentation.h"
#include "document/PresentationFile.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <csignal>
#include <functional>
#include <thread>
#include <zlib.h>

namespace {

quint32 Le32(const QByteArray& data, int offset)
{
    return quint8(data[offset]) | quint8(data[offset + 1]) << 8 | quint8(data[offset + 2]) << 16
        | quint32(quint8(data[offset + 3])) << 24;
}

// The processes still running (zombies left out) whose command line, its arguments separated by
// NUL bytes, pleases keep.
QStringList LiveProcesses(const std::function<bool(const QString& pid, const QByteArray& commandLine)>& keep)
{
    QStringList running;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : entries) {
        if (!pid.at(0).isDigit())
            continue;
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly) || !keep(pid, cmdline.readAll()))
            continue;
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z "))
            running.append(pid);
    }
    return running;
}

// The program a command line runs: its first argument.
QByteArray ProgramOf(const QByteArray& commandLine)
{
    return commandLine.left(commandLine.indexOf('\0'));
}

// Processes still running with the tests' profile and this test's home: every office this test
// started (the sandbox around an office too). The other office tests share the profile and may
// run at the same time; their offices carry homes of their own. With program, only those that
// run it (the office itself: "soffice.bin").
QStringList OfficesRunning(const QByteArray& program = QByteArray())
{
    const QByteArray profile = QUrl::fromLocalFile(TestDecks::ProfileFolder()).toString(QUrl::FullyEncoded).toUtf8();
    const QByteArray home = "HOME=" + QFile::encodeName(QDir::homePath());
    return LiveProcesses([&](const QString& pid, const QByteArray& commandLine) {
        if (!commandLine.contains(profile) || !ProgramOf(commandLine).endsWith(program))
            return false;
        QFile environment(QStringLiteral("/proc/") + pid + QStringLiteral("/environ"));
        return environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(home);
    });
}

QStringList JobFoldersLeft()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("kvpx-office-*")}, QDir::Dirs | QDir::Hidden);
}

// Share of the pixels in rect that are ink (dark).
QImage Ink(const QImage& image, const QRect& rect)
{
    QImage crop = image.copy(rect).convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < crop.height(); ++y) {
        uchar* line = crop.scanLine(y);
        for (int x = 0; x < crop.width(); ++x)
            line[x] = line[x] < 128 ? 1 : 0;
    }
    return crop;
}

int Count(const QImage& ink)
{
    int n = 0;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            n += ink.constScanLine(y)[x];
    return n;
}

int Differing(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.constScanLine(y)[x] != b.constScanLine(y)[x];
    return n;
}

// Pixels where red clearly dominates: the linked pictures are pure red.
int RedPixels(const QImage& image)
{
    int n = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            n += qRed(line[x]) > 150 && qGreen(line[x]) < 100 && qBlue(line[x]) < 100;
    }
    return n;
}

// A flat presentation of two slides that show pictures only by reference: a file of this
// computer by its path, and a picture on a web server.
QByteArray LinkingPresentation(const QString& localPicture, int port)
{
    const QByteArray flat = TestDecks::FlatPresentation(25.4, 19.05, {TestDecks::Slide{}, TestDecks::Slide{}});
    auto frame = [](const QByteArray& link) {
        return "<draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"20cm\" svg:height=\"15cm\"><draw:image xlink:href=\""
            + link + "\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame>";
    };
    QByteArray linked = flat;
    const QByteArray local = QUrl::fromLocalFile(localPicture).toEncoded();
    const QByteArray web = "http://127.0.0.1:" + QByteArray::number(port) + "/linked.png";
    const qsizetype first = linked.indexOf("</draw:page>");
    linked.insert(first, frame(local));
    linked.insert(linked.indexOf("</draw:page>", first + frame(local).size() + 12), frame(web));
    return linked;
}

// A zip entry as it is written: its bytes packed (method 0 stored, 8 deflated).
struct ZipEntry {
    QByteArray name;
    QByteArray packed;
    quint32 size = 0;
    quint32 crc = 0;
    quint16 method = 0;
};

ZipEntry StoredEntry(const QByteArray& name, const QByteArray& data)
{
    return {name, data, quint32(data.size()), TestDecks::Crc32(data), 0};
}

// head, then unit repeated until the entry holds about inflated bytes, then tail; deflated.
ZipEntry InflatingEntry(const QByteArray& name, const QByteArray& head, const QByteArray& unit, qint64 inflated,
                        const QByteArray& tail)
{
    ZipEntry entry{name, QByteArray(), 0, 0, 8};
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    const QByteArray chunk = unit.repeated((1 << 20) / unit.size());
    QByteArray out(1 << 20, Qt::Uninitialized);
    uLong crc = crc32(0, nullptr, 0);
    qint64 size = 0;
    auto feed = [&](const QByteArray& data, int flush) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
        size += data.size();
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        stream.avail_in = uInt(data.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            entry.packed.append(out.constData(), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    feed(head, Z_NO_FLUSH);
    while (size + chunk.size() < inflated)
        feed(chunk, Z_NO_FLUSH);
    feed(tail, Z_FINISH);
    deflateEnd(&stream);
    entry.size = quint32(size);
    entry.crc = quint32(crc);
    return entry;
}

QByteArray Zip(const QList<ZipEntry>& entries)
{
    auto le16 = [](QByteArray& out, quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto le32 = [&](QByteArray& out, quint32 v) { le16(out, quint16(v & 0xFFFF)); le16(out, quint16(v >> 16)); };
    QByteArray zip;
    QByteArray directory;
    for (const ZipEntry& e : entries) {
        const quint32 offset = quint32(zip.size());
        le32(zip, 0x04034b50); le16(zip, 20); le16(zip, 0); le16(zip, e.method); le16(zip, 0); le16(zip, 0);
        le32(zip, e.crc); le32(zip, quint32(e.packed.size())); le32(zip, e.size);
        le16(zip, quint16(e.name.size())); le16(zip, 0);
        zip += e.name + e.packed;
        le32(directory, 0x02014b50); le16(directory, 20); le16(directory, 20); le16(directory, 0);
        le16(directory, e.method); le16(directory, 0); le16(directory, 0);
        le32(directory, e.crc); le32(directory, quint32(e.packed.size())); le32(directory, e.size);
        le16(directory, quint16(e.name.size())); le16(directory, 0); le16(directory, 0); le16(directory, 0);
        le16(directory, 0); le32(directory, 0); le32(directory, offset);
        directory += e.name;
    }
    const quint32 directoryOffset = quint32(zip.size());
    zip += directory;
    le32(zip, 0x06054b50); le16(zip, 0); le16(zip, 0);
    le16(zip, quint16(entries.size())); le16(zip, quint16(entries.size()));
    le32(zip, quint32(directory.size())); le32(zip, directoryOffset); le16(zip, 0);
    return zip;
}

// The office's own .pptx of a picture slide, rewritten: the picture's relationship points
// outside the package (TargetMode="External") at link, and the embedded picture is gone.
QByteArray WithExternalPicture(const QByteArray& pptx, const QByteArray& link)
{
    const std::optional<ZipArchive> package = ZipArchive::Parse(pptx);
    if (!package)
        return QByteArray();
    QList<ZipEntry> entries;
    for (const QString& name : package->Names()) {
        QByteArray data = package->Read(name, 64 << 20).value_or(QByteArray());
        if (name.startsWith(QStringLiteral("ppt/media/")))
            continue;
        if (name.startsWith(QStringLiteral("ppt/slides/_rels/"))) {
            static const QRegularExpression image(QStringLiteral("Target=\"../media/[^\"]*\""));
            data = QString::fromUtf8(data).replace(image, QStringLiteral("Target=\"%1\" TargetMode=\"External\"")
                                                              .arg(QString::fromUtf8(link))).toUtf8();
        }
        if (name.startsWith(QStringLiteral("ppt/slides/slide")))
            data.replace("r:embed=", "r:link=");
        entries.append(StoredEntry(name.toUtf8(), data));
    }
    return Zip(entries);
}

// The office's own .pptx whose slide list names its first slide again and again, until
// presentation.xml inflates to about inflated bytes.
QByteArray SlideListBomb(const QByteArray& pptx, qint64 inflated)
{
    const std::optional<ZipArchive> package = ZipArchive::Parse(pptx);
    if (!package)
        return QByteArray();
    QList<ZipEntry> entries;
    for (const QString& name : package->Names()) {
        const QByteArray data = package->Read(name, 64 << 20).value_or(QByteArray());
        if (name != QStringLiteral("ppt/presentation.xml")) {
            entries.append(StoredEntry(name.toUtf8(), data));
            continue;
        }
        const qsizetype start = data.indexOf("<p:sldId ");
        const qsizetype end = data.indexOf("/>", start) + 2;
        if (start < 0 || end < 2)
            return QByteArray();
        entries.append(InflatingEntry(name.toUtf8(), data.left(end), data.mid(start, end - start), inflated,
                                      data.mid(end)));
    }
    return Zip(entries);
}

// Running office processes (the real office and its splash helper, not the sandbox around
// them) whose command line names a job folder in this test's temporary folder.
QStringList OfficesInJobFolders()
{
    const QByteArray jobs = QFile::encodeName(QDir::tempPath()) + "/kvpx-office-";
    return LiveProcesses([&](const QString& pid, const QByteArray& commandLine) {
        const QByteArray program = ProgramOf(commandLine);
        // The render worker is told its deck later; it works in the job folder.
        if (program.endsWith("kvpx-render"))
            return QFile::encodeName(QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/cwd")).symLinkTarget())
                .startsWith(jobs);
        return (program.endsWith("soffice.bin") || program.endsWith("oosplash")) && commandLine.contains(jobs);
    });
}

} // namespace

// The office for real, on decks it makes itself at test time. Office starts are slow, so each
// deck is converted once, in initTestCase, and the checks share the results.
class ConversionSlowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void slideImages_data();
    void slideImages();
    void hiddenSlideIsConverted();
    void deckSplitOverTwoOfficesKeepsItsOrder();
    void hiddenSlidesLeftOutOfASplitDeck();
    void hiddenSlideLeftOutByKvpxMake();
    void plainPagesAreNotWarnedAbout();
    void pictureIsDrawn();
    void japaneseTextIsDrawn();
    void commandWritesThePresentationFile();
    void badDecks_data();
    void badDecks();
    void cancelEndsTheRealOffice();
    void linkedPicturesStayOut_data();
    void linkedPicturesStayOut();
    void slideListBombHitsTheMemoryBound();
    void killedCommandLeavesNoOffice();

private:
    struct Converted {
        bool ok = false;
        QList<int> messages;
        QStringList texts;
        QString folder;
        QStringList names;
    };
    Converted ConvertWithWorker(const QString& deck, const QString& folderName, int offices = 0,
                                bool leaveOutHidden = false);

    QTemporaryDir m_dir;
    QStringList m_decks;   // 4:3, 16:9, portrait, picture, plain
    QMap<QString, Converted> m_converted;
    QString m_cliOut;
    int m_cliStatus = -1;
    QString m_makeOut;
    QString m_makeErr;
    int m_makeStatus = -1;
    QString m_stick;
    QString BombDeck();
};

// A .pptx of under 4 MB whose presentation.xml inflates to 1 GiB: the office holds a slide for
// each entry of its slide list. Made once.
QString ConversionSlowTest::BombDeck()
{
    const QString deck = m_dir.filePath(QStringLiteral("bomb.pptx"));
    if (QFileInfo(deck).size() > 0)
        return deck;
    const QByteArray bomb = SlideListBomb(ReadBytes(m_decks.value(1)), qint64(1) << 30);
    QFile file(deck);
    if (bomb.isEmpty() || bomb.size() > 4 << 20 || !file.open(QIODevice::WriteOnly) || file.write(bomb) != bomb.size())
        return QString();
    return deck;
}

void ConversionSlowTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (LibreOfficeEngine::FindProgram().isEmpty())
        QSKIP("the office suite is not installed");
    using TestDecks::Slide;
    const double wideWidth = 28.0, wideHeight = 15.75;   // the office's own 16:9
    QString error;
    // The 4:3 deck as the .ppt the desktop program asks for; the other two in the formats only
    // the command-line tool takes: 16:9 as .pptx, portrait as .odp.
    const QStringList ppt = TestDecks::MakeDecks(
        {{QStringLiteral("four-three"),
          TestDecks::FlatPresentation(25.4, 19.05,
                                      {Slide{{QStringLiteral("A")}, false, true},
                                       Slide{{QStringLiteral("日"), QStringLiteral("本")}, false, false},
                                       Slide{{QStringLiteral("Hidden")}, true, false}})}},
        QStringLiteral("ppt"), &error);
    QVERIFY2(ppt.size() == 1, qPrintable(error));
    const QStringList pptx = TestDecks::MakeDecks(
        {{QStringLiteral("wide"), TestDecks::FlatPresentation(wideWidth, wideHeight, {Slide{{QStringLiteral("W")}}})}},
        QStringLiteral("pptx"), &error);
    QVERIFY2(pptx.size() == 1, qPrintable(error));
    const QStringList odp = TestDecks::MakeDecks(
        {{QStringLiteral("portrait"), TestDecks::FlatPresentation(19.05, 25.4, {Slide{{QStringLiteral("P")}}})}},
        QStringLiteral("odp"), &error);
    QVERIFY2(odp.size() == 1, qPrintable(error));
    m_decks = ppt + pptx + odp;
    // A picture slide as .pptx, for decks rewritten to link their picture from outside; and a
    // deck of two slides that are plain white pages by design.
    const QStringList picture = TestDecks::MakeDecks(
        {{QStringLiteral("picture"), TestDecks::FlatPresentation(25.4, 19.05, {Slide{{}, false, true}})},
         {QStringLiteral("plain"), TestDecks::FlatPresentation(25.4, 19.05, {Slide{}, Slide{}})}},
        QStringLiteral("pptx"), &error);
    QVERIFY2(picture.size() == 2, qPrintable(error));
    m_decks += picture;
    // Five slides for two offices (slides 1-2 and 3-5): pictures on 2 and 5, slide 4 hidden.
    const QStringList split = TestDecks::MakeDecks(
        {{QStringLiteral("split"),
          TestDecks::FlatPresentation(25.4, 19.05,
                                      {Slide{{QStringLiteral("1")}}, Slide{{}, false, true}, Slide{{QStringLiteral("3")}},
                                       Slide{{QStringLiteral("H")}, true, false}, Slide{{}, false, true}})}},
        QStringLiteral("pptx"), &error);
    QVERIFY2(split.size() == 1, qPrintable(error));
    m_decks += split;
    m_converted.insert(QStringLiteral("split"), ConvertWithWorker(split.first(), QStringLiteral("split"), 2));
    // The same two offices leaving the hidden slide out: the office numbers the ranges by slide.
    m_converted.insert(QStringLiteral("split, hidden left out"),
                       ConvertWithWorker(split.first(), QStringLiteral("split-left-out"), 2, true));

    m_converted.insert(QStringLiteral("4:3"), ConvertWithWorker(m_decks.at(0), QStringLiteral("four-three")));
    m_converted.insert(QStringLiteral("portrait"), ConvertWithWorker(m_decks.at(2), QStringLiteral("portrait")));

    // The 16:9 deck goes through kvpx convert, with the engine on the test profile.
    Session session;
    session.SetOfficeEngineMaker([] { return std::make_unique<LibreOfficeEngine>(QString(), TestDecks::ProfileFolder()); });
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    const QString folder = m_dir.filePath(QStringLiteral("wide"));
    m_cliStatus = RunCli(session, {QStringLiteral("convert"), QStringLiteral("--json"), QStringLiteral("-o"), folder,
                          m_decks.at(1)}, outStream, errStream);
    outStream.flush();
    m_cliOut = out;
    Converted wide;
    wide.ok = m_cliStatus == 0;
    wide.folder = folder;
    wide.names = QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    m_converted.insert(QStringLiteral("16:9"), wide);

    // kvpx make leaving the .ppt's hidden slide out, whatever the settings say.
    m_stick = m_dir.filePath(QStringLiteral("stick"));
    QDir().mkpath(m_stick);
    session.Settings().SKIP_HIDDEN_SLIDES = 0;
    QString makeOut, makeErr;
    QTextStream makeOutStream(&makeOut), makeErrStream(&makeErr);
    m_makeStatus = RunCli(session, {QStringLiteral("make"), QStringLiteral("--skip-hidden"), QStringLiteral("--name"),
                                    QStringLiteral("Talk"), QStringLiteral("-o"), m_stick, m_decks.at(0)},
                          makeOutStream, makeErrStream);
    makeOutStream.flush();
    makeErrStream.flush();
    m_makeOut = makeOut;
    m_makeErr = makeErr;
}

void ConversionSlowTest::cleanupTestCase()
{
    QCOMPARE(OfficesRunning(), QStringList());
    QCOMPARE(JobFoldersLeft(), QStringList());
}

ConversionSlowTest::Converted ConversionSlowTest::ConvertWithWorker(const QString& deck, const QString& folderName,
                                                                    int offices, bool leaveOutHidden)
{
    Converted converted;
    converted.folder = m_dir.filePath(folderName);
    QDir().mkpath(converted.folder);
    TestMessageSink sink;
    LibreOfficeEngine engine(QString(), TestDecks::ProfileFolder());
    engine.SetOfficeCount(offices);
    WorkerStatusFlag status(WorkerStatus::Running);
    ConversionSettings settings;
    settings.leaveOutHidden = leaveOutHidden;
    ConversionResult result;
    converted.ok = ConversionWorker(deck, converted.folder, engine, settings, ReportTo(sink.Messages()), status, result);
    converted.messages = sink.numbers();
    for (const TestMessageSink::Shown& shown : sink.shown())
        converted.texts.append(shown.text);
    converted.names = result.slides;
    return converted;
}

void ConversionSlowTest::slideImages_data()
{
    QTest::addColumn<QString>("deck");
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("thumbnail");
    QTest::addColumn<int>("hidden");
    QTest::newRow("4:3, 720 x 540 pt") << QStringLiteral("4:3") << 3 << QSize(1024, 768) << QSize(160, 120) << 1;
    QTest::newRow("16:9") << QStringLiteral("16:9") << 1 << QSize(1024, 576) << QSize(160, 90) << 0;
    QTest::newRow("portrait") << QStringLiteral("portrait") << 1 << QSize(768, 1024) << QSize(120, 160) << 0;
}

void ConversionSlowTest::slideImages()
{
    QFETCH(QString, deck);
    QFETCH(int, count);
    QFETCH(QSize, size);
    QFETCH(QSize, thumbnail);
    QFETCH(int, hidden);
    const Converted converted = m_converted.value(deck);
    QVERIFY(converted.ok);
    // Only the hidden slide converted with the others is told of.
    if (hidden == 0)
        QVERIFY(converted.messages.isEmpty());
    else
        QCOMPARE(converted.texts, QStringList{FormatMessageText(TextTable::BuiltIn()->Text(1180), {QFileInfo(m_decks.at(0)).fileName()})});
    QCOMPARE(converted.names.size(), count);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(converted.names.at(i), QStringLiteral("PPTConvD-%1.jpg").arg(i + 1, 3, 10, QLatin1Char('0')));
        const QByteArray file = ReadBytes(QDir(converted.folder).filePath(converted.names.at(i)));
        QCOMPARE(file.mid(6, 6), QByteArray("Exif\0\0", 6));
        QCOMPARE(file.mid(146, 24), QByteArray("TAVRO COMPUTER CO.,LTD.\0", 24));
        QCOMPARE(Le32(file, 290), quint32(size.width()));
        QCOMPARE(Le32(file, 302), quint32(size.height()));
        QCOMPARE(QImage::fromData(file.mid(416, Le32(file, 392)), "JPEG").size(), thumbnail);
        QCOMPARE(QImage::fromData(file, "JPEG").size(), size);
    }
}

void ConversionSlowTest::hiddenSlideIsConverted()
{
    const Converted converted = m_converted.value(QStringLiteral("4:3"));
    QCOMPARE(converted.names.size(), 3);
    // Its text frame drew ink where the other slides have none.
    const QImage hidden(QDir(converted.folder).filePath(converted.names.at(2)));
    QVERIFY(Count(Ink(hidden, QRect(80, 80, 200, 200))) > 200);
}

void ConversionSlowTest::deckSplitOverTwoOfficesKeepsItsOrder()
{
    const Converted converted = m_converted.value(QStringLiteral("split"));
    QVERIFY(converted.ok);
    QCOMPARE(converted.texts, QStringList{FormatMessageText(TextTable::BuiltIn()->Text(1180), {QFileInfo(m_decks.value(5)).fileName()})});
    QCOMPARE(converted.names.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const QImage slide(QDir(converted.folder).filePath(converted.names.at(i)));
        QCOMPARE(slide.size(), QSize(1024, 768));
        const bool picture = i == 1 || i == 4;
        QVERIFY2((RedPixels(slide) > 10000) == picture, qPrintable(converted.names.at(i)));
        // Text slides (the hidden one among them) draw their glyph where picture slides have none.
        QVERIFY2((Count(Ink(slide, QRect(80, 80, 200, 200))) > 200) == !picture, qPrintable(converted.names.at(i)));
    }
}

void ConversionSlowTest::hiddenSlidesLeftOutOfASplitDeck()
{
    // Four slides shown of five: slide 1 for one office, slides 2- for the other, which leaves
    // the hidden slide 4 out and makes pages 2 to 4 of slides 2, 3 and 5.
    const QString deck = m_decks.value(5);
    const DeckFacts facts = InspectDeckFile(deck);
    QCOMPARE(facts.hiddenSlides, QList<int>{4});
    const Converted converted = m_converted.value(QStringLiteral("split, hidden left out"));
    QVERIFY(converted.ok);
    QCOMPARE(converted.texts, QStringList{FormatMessageText(TextTable::BuiltIn()->Text(1182), {QFileInfo(deck).fileName()})});
    QCOMPARE(converted.names.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QImage slide(QDir(converted.folder).filePath(converted.names.at(i)));
        const bool picture = i == 1 || i == 3;
        QVERIFY2((RedPixels(slide) > 10000) == picture, qPrintable(converted.names.at(i)));
        QVERIFY2((Count(Ink(slide, QRect(80, 80, 200, 200))) > 200) == !picture, qPrintable(converted.names.at(i)));
    }
    // The hidden slide's letter is in none of them: the third image is slide 3, not the hidden 4.
    const QImage third(QDir(converted.folder).filePath(converted.names.at(2)));
    const QImage shown(QDir(m_converted.value(QStringLiteral("split")).folder).filePath(QStringLiteral("PPTConvD-003.jpg")));
    const QImage hidden(QDir(m_converted.value(QStringLiteral("split")).folder).filePath(QStringLiteral("PPTConvD-004.jpg")));
    const QRect glyph(80, 80, 200, 200);
    QVERIFY(Differing(Ink(third, glyph), Ink(shown, glyph)) < Differing(Ink(third, glyph), Ink(hidden, glyph)));
}

void ConversionSlowTest::hiddenSlideLeftOutByKvpxMake()
{
    // The .ppt's own records say which slide is hidden; the office leaves it out.
    const DeckFacts facts = InspectDeckFile(m_decks.at(0));
    QVERIFY(facts.hiddenKnown);
    QCOMPARE(facts.hiddenSlides, QList<int>{3});
    QVERIFY2(m_makeStatus == 0, qPrintable(m_makeErr));
    QStringList names;
    QVERIFY(ReadEntryNames(QDir(m_stick).filePath(QStringLiteral("Talk/Talk.plf")), names));
    QCOMPARE(names, (QStringList{QStringLiteral("Talk-001.jpg"), QStringLiteral("Talk-002.jpg")}));
    QVERIFY2(m_makeErr.contains(FormatMessageText(TextTable::BuiltIn()->Text(1182), {QFileInfo(m_decks.at(0)).fileName()})),
             qPrintable(m_makeErr));
    QVERIFY2(m_makeOut.endsWith(QStringLiteral(": ") + FormatMessageText(TextTable::BuiltIn()->Text(1404), {2}) + FormatMessageText(TextTable::BuiltIn()->Text(1411), {1}) + u'\n'), qPrintable(m_makeOut));
}

void ConversionSlowTest::plainPagesAreNotWarnedAbout()
{
    // Every slide comes out one colour, as the deck says it should: no warning of damage.
    const Converted plain = ConvertWithWorker(m_decks.value(4), QStringLiteral("plain"));
    QVERIFY(plain.ok);
    QCOMPARE(plain.names.size(), 2);
    QCOMPARE(plain.messages, QList<int>());
    const QImage page = QImage(QDir(plain.folder).filePath(plain.names.at(0))).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!page.isNull());
    const QRgb first = page.pixel(0, 0);
    for (int y = 0; y < page.height(); y += 7) {
        for (int x = 0; x < page.width(); x += 7)
            QVERIFY(qAbs(qGray(page.pixel(x, y)) - qGray(first)) <= 2);
    }
}

void ConversionSlowTest::pictureIsDrawn()
{
    const Converted converted = m_converted.value(QStringLiteral("4:3"));
    QVERIFY(converted.names.size() >= 1);
    const QImage slide(QDir(converted.folder).filePath(converted.names.at(0)));
    // The embedded picture fills most of the right half with red.
    const QColor centre = slide.pixelColor(slide.width() * 3 / 4, slide.height() / 2);
    QVERIFY2(centre.red() > 180 && centre.green() < 80 && centre.blue() < 80, qPrintable(centre.name()));
    const QColor left = slide.pixelColor(slide.width() / 4, slide.height() * 3 / 4);
    QVERIFY(left.red() > 200 && left.green() > 200);
}

void ConversionSlowTest::japaneseTextIsDrawn()
{
    const Converted converted = m_converted.value(QStringLiteral("4:3"));
    QVERIFY(converted.names.size() >= 2);
    const QImage slide(QDir(converted.folder).filePath(converted.names.at(1)));
    // Frames at 2 cm and 8 cm from the left, 2 cm from the top, 5 cm square; 1024 px is 25.4 cm.
    const double perCm = slide.width() / 25.4;
    const QRect first(int(2 * perCm), int(2 * perCm), int(5 * perCm), int(5 * perCm));
    const QImage a = Ink(slide, first);
    const QImage b = Ink(slide, first.translated(int(6 * perCm), 0));
    const int inkA = Count(a);
    const int inkB = Count(b);
    QVERIFY2(inkA > 500 && inkB > 500, qPrintable(QStringLiteral("%1 %2").arg(inkA).arg(inkB)));
    // Two different glyphs, not the same empty box twice.
    QVERIFY2(Differing(a, b) > (inkA + inkB) / 3, qPrintable(QString::number(Differing(a, b))));
}

void ConversionSlowTest::commandWritesThePresentationFile()
{
    QCOMPARE(m_cliStatus, 0);
    const QJsonObject report = QJsonDocument::fromJson(m_cliOut.toUtf8()).object();
    QCOMPARE(report.value(QStringLiteral("slides")).toInt(), 1);
    QCOMPARE(report.value(QStringLiteral("images")).toArray(), QJsonArray{QStringLiteral("PPTConvD-001.jpg")});
    QCOMPARE(report.value(QStringLiteral("skipped")).toArray(), QJsonArray());
    const QString base = QFileInfo(m_decks.at(1)).completeBaseName();
    QStringList names;
    QVERIFY(ReadEntryNames(m_dir.filePath(QStringLiteral("wide/") + base + QStringLiteral(".plf")), names));
    QCOMPARE(names, QStringList{QStringLiteral("PPTConvD-001.jpg")});
}

void ConversionSlowTest::badDecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("message");
    QByteArray random(20000, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 2654435761u) >> 13);
    QTest::newRow("empty file") << QStringLiteral("empty.ppt") << QByteArray() << 188;
    QTest::newRow("random bytes") << QStringLiteral("noise.ppt") << random << 188;
    QTest::newRow("truncated ppt") << QStringLiteral("cut.ppt") << ReadBytes(m_decks.value(0)).left(50000) << 188;
    // Told from the package before the office is asked, which could only fail on it.
    QTest::newRow("password-protected") << QStringLiteral("locked.odp") << TestDecks::PasswordProtectedPresentation()
                                        << 1001;
}

void ConversionSlowTest::badDecks()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, message);
    const QString deck = m_dir.filePath(name);
    QFile file(deck);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const Converted converted = ConvertWithWorker(deck, QStringLiteral("bad-") + name);
    QVERIFY(!converted.ok);
    QCOMPARE(converted.messages, QList<int>{message});
    QVERIFY(converted.names.isEmpty());
    QCOMPARE(QDir(converted.folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(OfficesRunning(), QStringList());
    QCOMPARE(JobFoldersLeft(), QStringList());
}

void ConversionSlowTest::cancelEndsTheRealOffice()
{
    LibreOfficeEngine engine(QString(), TestDecks::ProfileFolder());
    WorkerStatusFlag status(WorkerStatus::Running);
    // Cancel once the office program itself runs (in its sandbox or, where none can be made,
    // alone), well before a PDF exists: a fixed delay lost the race on a quiet machine, where a
    // small deck is done in under a second.
    std::thread cancel([&status] {
        QDeadlineTimer limit(10000);
        while (OfficesRunning("soffice.bin").isEmpty() && OfficesRunning("kvpx-render").isEmpty() && !limit.hasExpired())
            QThread::msleep(5);
        status = WorkerStatus::CancelRequested;
    });
    const OfficeStatus opened = engine.Open(m_decks.value(0), status);
    cancel.join();
    QCOMPARE(opened, OfficeStatus::Cancelled);
    QCOMPARE(OfficesRunning(), QStringList());
    QCOMPARE(JobFoldersLeft(), QStringList());
}

void ConversionSlowTest::linkedPicturesStayOut_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("flat presentation linking a file and a web picture") << QStringLiteral("fodp");
    QTest::newRow("pptx with external relationships") << QStringLiteral("pptx");
}

void ConversionSlowTest::linkedPicturesStayOut()
{
    QFETCH(QString, format);
    // A red picture beside the deck and the same on a web server of this machine; the slides
    // must show neither, and the server must see nothing.
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(QColor(230, 20, 20));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    const QString local = m_dir.filePath(QStringLiteral("secret.png"));
    QVERIFY(red.save(local, "PNG"));
    LocalWebServer server(png);
    QVERIFY(server.Port() > 0);

    const QString deck = m_dir.filePath(QStringLiteral("linking.") + format);
    QByteArray bytes;
    if (format == QStringLiteral("fodp")) {
        bytes = LinkingPresentation(local, server.Port());
    } else {
        const QByteArray pptx = ReadBytes(m_decks.value(3));
        const QByteArray web = "http://127.0.0.1:" + QByteArray::number(server.Port()) + "/linked.png";
        // One deck per link: the slide has one picture.
        bytes = WithExternalPicture(pptx, QUrl::fromLocalFile(local).toEncoded());
        QFile second(m_dir.filePath(QStringLiteral("linking-web.pptx")));
        QVERIFY(second.open(QIODevice::WriteOnly));
        second.write(WithExternalPicture(pptx, web));
    }
    QVERIFY(!bytes.isEmpty());
    QFile file(deck);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    QStringList decks{deck};
    if (format == QStringLiteral("pptx"))
        decks.append(m_dir.filePath(QStringLiteral("linking-web.pptx")));
    for (const QString& one : decks) {
        const Converted converted = ConvertWithWorker(one, QStringLiteral("linked-") + QFileInfo(one).fileName());
        QVERIFY(converted.ok);
        QVERIFY(!converted.names.isEmpty());
        for (const QString& name : converted.names) {
            const QImage slide(QDir(converted.folder).filePath(name));
            QVERIFY(!slide.isNull());
            QCOMPARE(RedPixels(slide), 0);
        }
    }
    QCOMPARE(server.Requests(), QList<QByteArray>());
    QCOMPARE(server.Connections(), 0);
}

void ConversionSlowTest::slideListBombHitsTheMemoryBound()
{
    const QString deck = BombDeck();
    QVERIFY(!deck.isEmpty());

    const QString folder = m_dir.filePath(QStringLiteral("bomb"));
    QDir().mkpath(folder);
    TestMessageSink sink;
    LibreOfficeEngine engine(QString(), TestDecks::ProfileFolder());
    WorkerStatusFlag status(WorkerStatus::Running);
    QElapsedTimer timer;
    timer.start();
    ConversionResult result;
    QVERIFY(!ConversionWorker(deck, folder, engine, ConversionSettings(), ReportTo(sink.Messages()), status, result));
    const QList<TestMessageSink::Shown> shown = sink.shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, FormatMessageText(TextTable::BuiltIn()->Text(1121), {int(OfficeSandbox::MemoryLimit() >> 20)}));
    QVERIFY2(timer.elapsed() < 240000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(result.slides.isEmpty());
    QCOMPARE(OfficesRunning(), QStringList());
    QCOMPARE(JobFoldersLeft(), QStringList());
}

void ConversionSlowTest::killedCommandLeavesNoOffice()
{
    const QString kvpx = QDir(TestBinaryDir()).filePath(QStringLiteral("../src/kvpx"));
    if (!QFileInfo(kvpx).isExecutable())
        QSKIP("kvpx is not built");
    const QString deck = BombDeck();
    QVERIFY(!deck.isEmpty());
    // kvpx with this test's own cache, temporary folder and home; killed outright while the
    // office works on a deck that keeps it busy.
    QProcess command;
    command.setProgram(kvpx);
    command.setArguments({QStringLiteral("convert"), QStringLiteral("-o"), m_dir.filePath(QStringLiteral("killed")), deck});
    command.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    command.start();
    QVERIFY(command.waitForStarted());
    QDeadlineTimer limit(60000);
    while (OfficesInJobFolders().isEmpty() && !limit.hasExpired() && command.state() == QProcess::Running)
        QThread::msleep(20);
    QVERIFY(!OfficesInJobFolders().isEmpty());
    ::kill(pid_t(command.processId()), SIGKILL);
    QVERIFY(command.waitForFinished(5000));
    QDeadlineTimer gone(10000);
    while (!OfficesInJobFolders().isEmpty() && !gone.hasExpired())
        QThread::msleep(20);
    QCOMPARE(OfficesInJobFolders(), QStringList());
    // Its job folder stays behind until the next run removes it.
    QCOMPARE(JobFoldersLeft().size(), 1);
    RemoveLeftRunFolders(QDir::tempPath(), OfficeJobFolder::Prefix());
    QCOMPARE(JobFoldersLeft(), QStringList());
}

KV_TEST_MAIN(ConversionSlowTest, QGuiApplication)
#include "ConversionSlowTest.moc"
