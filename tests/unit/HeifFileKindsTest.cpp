#include "HeifTestFiles.h"
#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "imaging/HeifDecoder.h"
#include "imaging/HeifItems.h"
#include "imaging/ImageHeader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <cstdio>
#include <unistd.h>

using namespace ImageTestTools;

namespace {

QByteArray Box(const char* type, const QByteArray& body)
{
    char length[4];
    qToBigEndian(quint32(8 + body.size()), length);
    return QByteArray(length, 4) + QByteArray(type, 4) + body;
}

} // namespace

// Which HEIF files are taken and what the user is told about the others.
class HeifFileKindsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void kinds_data();
    void kinds();
    void canvasNoLargerThanTheImage();
    void tilesMustCoverTheGrid_data();
    void tilesMustCoverTheGrid();
    void avifGridAsItsEncoderWritesIt();
    void av1DecodedOnTheCallersThread_data();
    void av1DecodedOnTheCallersThread();
    void damagedAvifGridRefusedQuietly();
    void primaryItemType_data();
    void primaryItemType();
    void gridShrinksAsItsFullPicture();

private:
    QByteArray m_heic;   // as libheif's encoder writes it: main brand "heic"
    QByteArray m_tile;       // a 64 x 64 picture alone
    QByteArray m_avifTile;   // the same, AV1-coded
};

void HeifFileKindsTest::initTestCase()
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("picture.png"));
    QVERIFY(DetailedPicture(320, 240).save(png));
    const QString heic = dir.filePath(QStringLiteral("picture.heic"));
    bool ok = false;
    RunTool(QStringLiteral("heif-enc"), {QStringLiteral("-q"), QStringLiteral("60"), png, QStringLiteral("-o"), heic}, &ok);
    if (!ok)
        QSKIP("heif-enc is missing (Debian package libheif-examples)");
    m_heic = ReadBytes(heic);
    QCOMPARE(m_heic.mid(8, 4), QByteArray("heic"));
    const QString tilePng = dir.filePath(QStringLiteral("tile.png"));
    QVERIFY(DetailedPicture(64, 64).save(tilePng));
    const QString tile = dir.filePath(QStringLiteral("tile.heic"));
    RunTool(QStringLiteral("heif-enc"), {QStringLiteral("-q"), QStringLiteral("60"), tilePng, QStringLiteral("-o"), tile}, &ok);
    QVERIFY(ok);
    m_tile = ReadBytes(tile);
    const QString avifTile = dir.filePath(QStringLiteral("tile.avif"));
    RunTool(QStringLiteral("heif-enc"),
            {QStringLiteral("--avif"), QStringLiteral("-q"), QStringLiteral("60"), tilePng, QStringLiteral("-o"), avifTile}, &ok);
    QVERIFY(ok);
    m_avifTile = ReadBytes(avifTile);
}

void HeifFileKindsTest::kinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("failure");   // Unknown: taken
    QTest::newRow("main brand heic") << "heic" << int(ImageFailure::Unknown);
    // libheif's own check answers "maybe" for it; cameras and libheif write it.
    QTest::newRow("main brand mif1") << "mif1" << int(ImageFailure::Unknown);
    QTest::newRow("AVC-coded picture") << "avc1" << int(ImageFailure::HeifKindUnsupported);
    QTest::newRow("JPEG 2000 picture") << "j2k1" << int(ImageFailure::HeifKindUnsupported);
    QTest::newRow("uncompressed picture") << "unci" << int(ImageFailure::HeifKindUnsupported);
    QTest::newRow("image sequence") << "msf1" << int(ImageFailure::HeifKindUnsupported);
    QTest::newRow("an MP4 video") << "isom" << int(ImageFailure::NotAnImage);
    QTest::newRow("mif1, its boxes cut") << "mif1 cut" << int(ImageFailure::Damaged);
}

void HeifFileKindsTest::kinds()
{
    QFETCH(QString, kind);
    QFETCH(int, failure);
    QByteArray file = m_heic;
    if (kind.startsWith(u"mif1")) {
        file.replace(8, 4, "mif1");
        if (kind.endsWith(u"cut"))
            file.truncate(200);   // inside the meta box
    } else if (kind.size() == 4 && kind != u"heic" && kind != u"msf1" && kind != u"isom") {
        // The primary picture's item type, as a file of that coding names it.
        QCOMPARE(file.count("hvc1"), 1);
        file.replace("hvc1", kind.toLatin1());
    } else if (kind == u"msf1" || kind == u"isom") {
        const QByteArray brand = kind.toLatin1();
        file = Box("ftyp", brand + QByteArray(4, '\0') + brand + (kind == u"isom" ? "mp41" : "iso8")) + Box("moov", {});
    }
    const ImageHeader header = ReadImageHeader(file);
    QCOMPARE(header.valid, failure == int(ImageFailure::Unknown));
    if (!header.valid) {
        QCOMPARE(int(header.failure), failure);
        return;
    }
    QCOMPARE(header.format, QByteArray("heif"));
    const QImage image = DecodeHeif(file);
    QCOMPARE(image.size(), QSize(320, 240));
    QVERIFY(MaxDifference(image, DetailedPicture(320, 240)) < 80);
}

void HeifFileKindsTest::canvasNoLargerThanTheImage()
{
    // A 64 x 48 grid that declares a canvas of 193 MP in its description: refused at once, not
    // after gigabytes.
    const QByteArray bomb = ReadBytes(FixturePath(QStringLiteral("images/grid-canvas-bomb.heic")));
    QVERIFY(!bomb.isEmpty());
    QElapsedTimer timer;
    timer.start();
    QVERIFY(DecodeHeif(bomb, QSize(1024, 768)).isNull());
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
}

namespace {

// The tile with its sequence header in av1C instead of its picture's data, where heif-enc
// leaves it: libheif hands the decoder av1C's OBUs before the picture.
QByteArray WithSequenceHeaderInConfig(const QByteArray& avif)
{
    using namespace HeifTestFiles::Boxes;
    const QByteArray config = Payload(avif, "av1C");
    const QByteArray picture = Payload(avif, "mdat");
    // A temporal delimiter (0x12 0x00), then the sequence header: type 1, with its size.
    if (config.size() != 4 || !picture.startsWith(QByteArray::fromHex("12000a")) || picture.size() < 5)
        return {};
    const QByteArray header = picture.mid(2, 2 + uchar(picture[3]));
    QByteArray file = avif;
    file.replace(Box("av1C", config), Box("av1C", config + header));
    file.replace(Box("mdat", picture), Box("mdat", picture.left(2) + picture.mid(2 + header.size())));
    return file;
}

} // namespace

void HeifFileKindsTest::tilesMustCoverTheGrid_data()
{
    QTest::addColumn<QString>("coding");
    QTest::addColumn<int>("declaredTile");   // the tiles' size as the grid declares it
    QTest::addColumn<bool>("taken");
    QTest::newRow("HEVC tiles as coded") << "hevc" << 64 << true;
    // libheif pastes the 64 x 64 pictures into a canvas of 600 x 600 and leaves the rest of it
    // as it was allocated: memory nobody wrote.
    QTest::newRow("HEVC tiles declared larger than coded") << "hevc" << 200 << false;
    QTest::newRow("AV1 tiles as coded") << "av1" << 64 << true;
    QTest::newRow("AV1 tiles declared larger than coded") << "av1" << 200 << false;
    QTest::newRow("AV1 tiles declared a pixel wider") << "av1" << 65 << false;
    QTest::newRow("AV1, sequence header in av1C, as coded") << "av1 config" << 64 << true;
    QTest::newRow("AV1, sequence header in av1C, declared larger") << "av1 config" << 200 << false;
}

void HeifFileKindsTest::tilesMustCoverTheGrid()
{
    QFETCH(QString, coding);
    QFETCH(int, declaredTile);
    QFETCH(bool, taken);
    const bool av1 = coding.startsWith(u"av1");
    const QByteArray tile = coding == u"av1 config" ? WithSequenceHeaderInConfig(m_avifTile) : av1 ? m_avifTile : m_tile;
    QVERIFY(!tile.isEmpty());
    const QByteArray grid = HeifTestFiles::GridOf(av1 ? HeifTestFiles::Av1 : HeifTestFiles::Hevc, QList<QByteArray>(9, tile),
                                                  3, 3, QSize(declaredTile, declaredTile), 3 * declaredTile, 3 * declaredTile);
    QVERIFY(!grid.isEmpty());
    const QImage image = DecodeHeif(grid);
    QCOMPARE(!image.isNull(), taken);
    if (taken) {
        QCOMPARE(image.size(), QSize(192, 192));
        const QImage picture = DetailedPicture(64, 64).convertToFormat(QImage::Format_RGB888);
        QVERIFY(MaxDifference(image.copy(128, 64, 64, 64).convertToFormat(QImage::Format_RGB888), picture) < 80);
    } else {
        // Told from the boxes, before the header is taken: no memory is set aside for it.
        const ImageHeader header = ReadImageHeader(grid);
        QVERIFY(!header.valid);
        QCOMPARE(int(header.failure), int(ImageFailure::Damaged));
    }
}

void HeifFileKindsTest::avifGridAsItsEncoderWritesIt()
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("picture.png"));
    QVERIFY(DetailedPicture(256, 192).save(png));
    const QString avif = dir.filePath(QStringLiteral("grid.avif"));
    bool ok = false;
    RunTool(QStringLiteral("avifenc"), {QStringLiteral("-s"), QStringLiteral("10"), QStringLiteral("-g"), QStringLiteral("2x2"),
                                        png, avif}, &ok);
    if (!ok)
        QSKIP("avifenc is missing (Debian package libavif-bin)");
    const QByteArray file = ReadBytes(avif);
    QCOMPARE(HeifPrimaryItemType(file), QByteArray("grid"));
    QVERIFY(!HeifGridTilesCodedSmaller(file));
    const QImage image = DecodeHeif(file);
    QCOMPARE(image.size(), QSize(256, 192));
    QVERIFY(MaxDifference(image.convertToFormat(QImage::Format_RGB888), DetailedPicture(256, 192)) < 80);
}

namespace {

int ThreadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

void HeifFileKindsTest::av1DecodedOnTheCallersThread_data()
{
    QTest::addColumn<bool>("av1Brand");
    QTest::addColumn<bool>("grid");
    QTest::newRow("brands naming AV1") << true << false;
    // libheif decodes its AV1 pictures just the same; its first AV1 decoder would start a thread
    // for every core for each of them (17 on this machine), beside every worker's own.
    QTest::newRow("brands naming no AV1") << false << false;
    // libheif does not keep a grid's tiles to the decoder asked for.
    QTest::newRow("grid of 2 x 2 tiles") << true << true;
}

void HeifFileKindsTest::av1DecodedOnTheCallersThread()
{
    QFETCH(bool, av1Brand);
    QFETCH(bool, grid);
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("picture.png"));
    QVERIFY(DetailedPicture(1280, 960).save(png));
    const QString avif = dir.filePath(QStringLiteral("picture.avif"));
    bool ok = false;
    QStringList args{QStringLiteral("-s"), QStringLiteral("10")};
    if (grid)
        args << QStringLiteral("-g") << QStringLiteral("2x2");
    RunTool(QStringLiteral("avifenc"), args + QStringList{png, avif}, &ok);
    if (!ok)
        QSKIP("avifenc is missing (Debian package libavif-bin)");
    QByteArray file = ReadBytes(avif);
    QCOMPARE(file.mid(4, 12), QByteArray("ftypavif\0\0\0\0", 12));
    QCOMPARE(file.mid(16, 4), QByteArray("avif"));
    if (!av1Brand) {
        file.replace(8, 4, "mif1");
        file.replace(16, 4, "miaf");
        QVERIFY(!HeifTestFiles::Boxes::Payload(file, "ftyp").contains("avif"));
    }
    const int before = ThreadCount();
    std::atomic<bool> done = false;
    std::atomic<int> most = 0;
    std::thread watcher([&] {
        while (!done) {
            most = std::max(most.load(), ThreadCount());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const QImage image = DecodeHeif(file);
    done = true;
    watcher.join();
    QCOMPARE(image.size(), QSize(1280, 960));
    QCOMPARE(most.load() - before, 1);   // the watcher alone
}

namespace {

// What is written on stderr, by the libraries too, while work runs.
QByteArray Stderr(const std::function<void()>& work)
{
    QTemporaryFile file;
    if (!file.open())
        return "no temporary file";
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    work();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    file.seek(0);
    return file.readAll();
}

} // namespace

void HeifFileKindsTest::damagedAvifGridRefusedQuietly()
{
    // libavcodec's dav1d refuses a tile; libheif's own decoders would get the tiles again and
    // decode them with the same dav1d, which prints what it found ("Unknown OBU type ...").
    const QByteArray grid = ReadBytes(FixturePath(QStringLiteral("images/avif-grid-damaged-tile.avif")));
    QCOMPARE(HeifPrimaryItemType(grid), QByteArray("grid"));
    QImage image;
    const QByteArray printed = Stderr([&] { image = DecodeHeif(grid); });
    QVERIFY(image.isNull());
    QCOMPARE(printed, QByteArray());
}

void HeifFileKindsTest::primaryItemType_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("one picture") << m_heic << QByteArray("hvc1");
    QTest::newRow("grid") << HeifTestFiles::GridHeic(QList<QByteArray>(4, m_tile), 2, 2, QSize(64, 64), 128, 128)
                          << QByteArray("grid");
    QTest::newRow("cut inside its boxes") << m_heic.left(60) << QByteArray();
    QTest::newRow("a box larger than the file") << m_heic.left(24) + QByteArray::fromHex("7fffffff6d657461") << QByteArray();
    QTest::newRow("not a HEIF file") << QByteArray(300, 'x') << QByteArray();
}

void HeifFileKindsTest::primaryItemType()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, type);
    QCOMPARE(HeifPrimaryItemType(file), type);
}

void HeifFileKindsTest::gridShrinksAsItsFullPicture()
{
    // A grid to be shrunk is averaged from the canvas of RGB planes libheif builds: the same
    // picture as the full decode averaged, and the tiles where they belong.
    QList<QByteArray> tiles(9, m_tile);
    const QByteArray grid = HeifTestFiles::GridHeic(tiles, 3, 3, QSize(64, 64), 192, 192);
    const QImage full = DecodeHeif(grid).convertToFormat(QImage::Format_RGB888);
    QCOMPARE(full.size(), QSize(192, 192));
    const QImage shrunk = DecodeHeif(grid, QSize(48, 48));
    QCOMPARE(shrunk.size(), QSize(48, 48));
    QImage averaged(48, 48, QImage::Format_RGB888);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < 4; ++dy) {
                for (int dx = 0; dx < 4; ++dx) {
                    const QRgb p = full.pixel(4 * x + dx, 4 * y + dy);
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                }
            }
            averaged.setPixel(x, y, qRgb((sum[0] + 8) / 16, (sum[1] + 8) / 16, (sum[2] + 8) / 16));
        }
    }
    QVERIFY2(MaxDifference(shrunk.convertToFormat(QImage::Format_RGB888), averaged) <= 2,
             qPrintable(QString::number(MaxDifference(shrunk.convertToFormat(QImage::Format_RGB888), averaged))));
}

KV_TEST_MAIN(HeifFileKindsTest, QCoreApplication)
#include "HeifFileKindsTest.moc"
