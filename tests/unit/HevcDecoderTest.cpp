/*
 * Encodes generated pictures to HEIC and decodes each file twice, once with a null plugin as the
 * reference and once with a copy of the plugin table whose decode_image is swapped. The swapped
 * function adds to g_pictures before it decodes or refuses, so a test can tell that the plugin was
 * really asked and not passed over. Each test therefore sets the counter to zero just before the
 * decode it measures. The files are made in a temporary directory, and initTestCase skips the
 * whole class when heif-enc is not installed.
 */
#include "HeifTestFiles.h"
#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "imaging/HeifDecoder.h"
#include "imaging/HevcDecoderPlugin.h"

#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace ImageTestTools;
using namespace HeifTestFiles;

// HEIC pictures decoded by libavcodec must come out as libheif's own decoder gives them: the
// same size, orientation and pixels, in every layout phones and cameras write; what it cannot
// decode still comes through libheif's.
namespace {

// Counts the pictures a decoder is given, from any of libheif's tile threads.
std::atomic<int> g_pictures{0};

heif_error CountedDecode(void* decoder, heif_image** out)
{
    // Counted before the call, so a picture whose decoding fails is counted as well.
    ++g_pictures;
    return HevcDecoderPlugin().decode_image(decoder, out);
}

heif_error RefusedDecode(void*, heif_image** out)
{
    ++g_pictures;
    *out = nullptr;
    // The text is a string literal, so the pointer inside the returned heif_error stays valid for
    // the caller.
    return {heif_error_Decoder_plugin_error, heif_suberror_Unspecified, "refused"};
}

heif_decoder_plugin With(heif_error (*decode)(void*, heif_image**))
{
    // Works on a copy of the table: the other callbacks stay those of the real plugin, and
    // swapping one entry does not alter the table other callers get.
    heif_decoder_plugin plugin = HevcDecoderPlugin();
    plugin.decode_image = decode;
    return plugin;
}

} // namespace

class HevcDecoderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void decodesAsLibheifDoes_data();
    void decodesAsLibheifDoes();
    void refusedPictureComesThroughLibheif();

private:
    QString Path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    // An empty array stands for a failed save, a failed tool or an unreadable result, so the tests
    // check for it before they decode.
    QByteArray Encode(const QString& name, const QImage& picture, const QStringList& encoderArgs,
                      const QStringList& convertArgs = {});

    QTemporaryDir m_dir;
};

void HevcDecoderTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (QStandardPaths::findExecutable(S("heif-enc")).isEmpty())
        QSKIP("heif-enc is missing (Debian package libheif-examples)");
}

// picture through ImageMagick (with convertArgs, such as a 16-bit PNG) into heif-enc.
QByteArray HevcDecoderTest::Encode(const QString& name, const QImage& picture, const QStringList& encoderArgs,
                                   const QStringList& convertArgs)
{
    const QString png = Path(name + S(".png"));
    if (!picture.save(png))
        return {};
    bool ok = true;
    // The last of convertArgs is a coder prefix glued to the file name and the others go before
    // it. With deep the call is: convert x.png -depth 16 PNG48:x.png, which rewrites the PNG in
    // place.
    if (!convertArgs.isEmpty())
        RunTool(S("convert"), QStringList{png} + convertArgs.mid(0, convertArgs.size() - 1)
                                  + QStringList{convertArgs.last() + png}, &ok);
    const QString heic = Path(name + S(".heic"));
    // Not run after a failed conversion, or the unconverted 8-bit PNG could pass for the deep one.
    if (ok)
        RunTool(S("heif-enc"), encoderArgs + QStringList{png, S("-o"), heic}, &ok);
    return ok ? ReadBytes(heic) : QByteArray();
}

void HevcDecoderTest::decodesAsLibheifDoes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("pictures");   // how many coded pictures libheif hands the decoder

    const QImage photo = DetailedPicture(640, 480);
    const QStringList deep{S("-depth"), S("16"), S("PNG48:")};
    QTest::newRow("8 bit 4:2:0") << Encode(S("plain"), photo, {S("-q"), S("80")}) << 1;
    // Both sides are odd, so halved chroma planes must round up: 521 x 391 luma goes with 261 x
    // 196 chroma.
    QTest::newRow("10 bit, odd size") << Encode(S("ten"), DetailedPicture(521, 391), {S("-q"), S("80"), S("-b"), S("10")}, deep)
                                      << 1;
    QTest::newRow("12 bit") << Encode(S("twelve"), photo, {S("-q"), S("80"), S("-b"), S("12")}, deep) << 1;
    QTest::newRow("4:2:2") << Encode(S("422"), photo, {S("-q"), S("80"), S("-p"), S("chroma=422")}) << 1;
    QTest::newRow("4:4:4") << Encode(S("444"), photo, {S("-q"), S("80"), S("-p"), S("chroma=444")}) << 1;
    // Colours declared only in the coded stream, as some cameras write them.
    QTest::newRow("limited range BT.709 in the stream")
        << Encode(S("limited"), photo, {S("-q"), S("80"), S("-p"), S("x265:range=limited"), S("-p"), S("x265:colormatrix=bt709")}) << 1;
    QTest::newRow("grey") << Encode(S("grey"), photo.convertToFormat(QImage::Format_Grayscale8), {S("-q"), S("80")}) << 1;

    // The transparency is a picture of its own.
    QImage hole = photo.convertToFormat(QImage::Format_ARGB32);
    // Alpha follows x: columns 200 to 255 get 200 to 255, then it wraps and columns 256 to 399 get
    // 0 to 143. One hole so covers clear, half clear and opaque pixels.
    for (int y = 100; y < 300; ++y) {
        for (int x = 200; x < 400; ++x)
            hole.setPixel(x, y, qRgba(0, 0, 0, x % 256));
    }
    QTest::newRow("transparency") << Encode(S("hole"), hole, {S("-q"), S("80")}) << 2;

    // Turned and mirrored by the file: orientation 7 is a mirror and a quarter turn.
    const QString turned = Path(S("turned.heic"));
    QTest::newRow("turned and mirrored")
        << (WriteTransformedHeic(turned, QuadrantPicture(400, 300), 7) ? ReadBytes(turned) : QByteArray()) << 1;

    // A phone's grid of tiles, the last column and row cut.
    const QImage wide = DetailedPicture(1024, 1024);
    QList<QByteArray> tiles;
    // Tiles are gathered row by row, left to right; row 0, column 1 is cut from x 512, y 0.
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column)
            tiles << Encode(S("tile%1%2").arg(row).arg(column), wide.copy(column * 512, row * 512, 512, 512),
                            {S("-q"), S("80")});
    }
    // Four tiles cover 1024 x 1024, of which the file shows 1000 x 700, so 24 columns and 324 rows
    // are cut away.
    QTest::newRow("grid of 2 x 2 tiles") << GridHeic(tiles, 2, 2, QSize(512, 512), 1000, 700) << 4;
}

void HevcDecoderTest::decodesAsLibheifDoes()
{
    QFETCH(QByteArray, file);
    QFETCH(int, pictures);
    QVERIFY(!file.isEmpty());
    const HeifHeader header = ReadHeifHeader(file);
    QVERIFY(header.valid);

    const heif_decoder_plugin counted = With(CountedDecode);
    // The second box is a quarter of each side, 160 x 120 for a 640 x 480 header, so reduced
    // decoding is compared as well as full size.
    for (const QSize box : {QSize(), QSize(header.width / 4, header.height / 4)}) {
        const QImage library = DecodeHeifWith(file, box, nullptr);
        QVERIFY(!library.isNull());
        // Reset on each pass; otherwise the grid would count 4 on the first and 8 on the second.
        g_pictures = 0;
        const QImage ours = DecodeHeifWith(file, box, &counted);
        // A lower count would mean libheif's own decoder did the work, and the comparison below
        // would then compare it with itself.
        QCOMPARE(g_pictures.load(), pictures);
        QCOMPARE(ours.size(), library.size());
        QCOMPARE(ours.format(), library.format());
        const Difference d = Compare(ours, library);
        // Single values may be off by 2, but the mean of 0.01 keeps such differences rare.
        QVERIFY2(d.mean <= 0.01 && d.largest <= 2, qPrintable(S("mean %1, largest %2").arg(d.mean).arg(d.largest)));
    }
    // The grid's tiles sit where they belong.
    if (pictures == 4) {
        // The loop only shows that both decoders agree, which tiles misplaced in both would pass
        // too. Here the result is held against the original picture, with room for lossy coding.
        const QImage decoded = DecodeHeif(file);
        QCOMPARE(decoded.size(), QSize(1000, 700));
        QVERIFY(MeanDifference(decoded, DetailedPicture(1024, 1024).copy(0, 0, 1000, 700)) < 3);
    }
}

void HevcDecoderTest::refusedPictureComesThroughLibheif()
{
    const QByteArray file = Encode(S("refused"), DetailedPicture(320, 240), {S("-q"), S("80")});
    QVERIFY(!file.isEmpty());
    const heif_decoder_plugin refusing = With(RefusedDecode);
    g_pictures = 0;
    const QImage decoded = DecodeHeifWith(file, QSize(), &refusing);
    // One attempt exactly: the plugin was asked and, after its refusal, not asked again.
    QCOMPARE(g_pictures.load(), 1);
    QCOMPARE(decoded.size(), QSize(320, 240));
    // No tolerance here, since both pictures come from the same decoder of libheif.
    QCOMPARE(MaxDifference(decoded, DecodeHeifWith(file, QSize(), nullptr)), 0);
}

KV_TEST_MAIN(HevcDecoderTest, QCoreApplication)
#include "HevcDecoderTest.moc"
