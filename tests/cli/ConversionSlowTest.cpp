#include "TestDecks.h"
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "cli/Cli.h"
#include "conversion/ConversionWorker.h"
#include "conversion/LibreOfficeEngine.h"
#include "app/Session.h"
#include "document/Presentation.h"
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
#include <QUrl>

#include <thread>

namespace {

quint32 Le32(const QByteArray& data, int offset)
{
    return quint8(data[offset]) | quint8(data[offset + 1]) << 8 | quint8(data[offset + 2]) << 16
        | quint32(quint8(data[offset + 3])) << 24;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Processes still running with our test profile: every office the tests started.
QStringList OfficesRunning()
{
    const QByteArray profile = QUrl::fromLocalFile(TestDecks::ProfileFolder()).toString(QUrl::FullyEncoded).toUtf8();
    QStringList running;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : entries) {
        if (!pid.at(0).isDigit())
            continue;
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains(profile))
            continue;
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z "))
            running.append(pid);
    }
    return running;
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
    void pictureIsDrawn();
    void japaneseTextIsDrawn();
    void commandWritesThePresentationFile();
    void badDecks_data();
    void badDecks();
    void cancelEndsTheRealOffice();

private:
    struct Converted {
        bool ok = false;
        QList<int> messages;
        QString folder;
        QStringList names;
    };
    Converted ConvertWithWorker(const QString& deck, const QString& folderName);

    QTemporaryDir m_dir;
    QStringList m_decks;   // 4:3, 16:9, portrait
    QMap<QString, Converted> m_converted;
    QString m_cliOut;
    int m_cliStatus = -1;
};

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
}

void ConversionSlowTest::cleanupTestCase()
{
    QCOMPARE(OfficesRunning(), QStringList());
    QCOMPARE(JobFoldersLeft(), QStringList());
}

ConversionSlowTest::Converted ConversionSlowTest::ConvertWithWorker(const QString& deck, const QString& folderName)
{
    Converted converted;
    converted.folder = m_dir.filePath(folderName);
    QDir().mkpath(converted.folder);
    TestMessageSink sink;
    LibreOfficeEngine engine(QString(), TestDecks::ProfileFolder());
    Presentation presentation;
    presentation.Reset();
    WorkerStatusFlag status(WorkerStatus::Running);
    converted.ok = ConversionWorker(deck, converted.folder, engine, presentation, ConversionSettings(), JobReport(),
                                    status);
    converted.messages = sink.numbers();
    for (const ImageEntry& entry : presentation.Entries())
        converted.names.append(entry.FileName);
    return converted;
}

void ConversionSlowTest::slideImages_data()
{
    QTest::addColumn<QString>("deck");
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("thumbnail");
    QTest::newRow("4:3, 720 x 540 pt") << QStringLiteral("4:3") << 3 << QSize(1024, 768) << QSize(160, 120);
    QTest::newRow("16:9") << QStringLiteral("16:9") << 1 << QSize(1024, 576) << QSize(160, 90);
    QTest::newRow("portrait") << QStringLiteral("portrait") << 1 << QSize(768, 1024) << QSize(120, 160);
}

void ConversionSlowTest::slideImages()
{
    QFETCH(QString, deck);
    QFETCH(int, count);
    QFETCH(QSize, size);
    QFETCH(QSize, thumbnail);
    const Converted converted = m_converted.value(deck);
    QVERIFY(converted.ok);
    QVERIFY(converted.messages.isEmpty());
    QCOMPARE(converted.names.size(), count);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(converted.names.at(i), QStringLiteral("PPTConvD-%1.jpg").arg(i + 1, 3, 10, QLatin1Char('0')));
        const QByteArray file = ReadFile(QDir(converted.folder).filePath(converted.names.at(i)));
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
    QTest::newRow("truncated ppt") << QStringLiteral("cut.ppt") << ReadFile(m_decks.value(0)).left(50000) << 188;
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
    // Cancel once the office itself runs beside its start script, well before a PDF exists: a
    // fixed delay lost the race on a quiet machine, where a small deck is done in under a second.
    std::thread cancel([&status] {
        QDeadlineTimer limit(10000);
        while (OfficesRunning().size() < 2 && !limit.hasExpired())
            QThread::msleep(5);
        status = WorkerStatus::CancelRequested;
    });
    const OfficeStatus opened = engine.Open(m_decks.value(0), status);
    cancel.join();
    QCOMPARE(opened, OfficeStatus::Cancelled);
    QCOMPARE(OfficesRunning(), QStringList());
    QCOMPARE(JobFoldersLeft(), QStringList());
}

KV_TEST_MAIN(ConversionSlowTest, QGuiApplication)
#include "ConversionSlowTest.moc"
