/*
 * Decodes each test file twice, once with libheif's own decoders and once with the libavcodec
 * plugin in their place, and requires nearly equal pixels. The data functions encode the files
 * through heif-enc, avifenc or libheif, and the rows carry the finished bytes. The plugin's decode
 * call is swapped for one that counts, or one that counts and refuses, so a test can tell which
 * decoder was handed a picture. The counter is global and has to be set to zero before each decode
 * that is measured.
 */
#include "HeifTestFiles.h"
#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "imaging/HeifDecoder.h"
#include "imaging/LibavcodecDecoders.h"

#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace ImageTestTools;
using namespace HeifTestFiles;

// HEIC and AVIF pictures decoded by libavcodec must come out as libheif's own decoders give
// them: the same size, orientation and pixels, in every layout phones and cameras write; what it
// cannot decode still comes through libheif's.
namespace {

// Counts the pictures a decoder is given, from any of libheif's tile threads.
std::atomic<int> g_pictures{0};

// Counts before forwarding, so the number tells how many pictures were handed over, whatever came
// of them. The HEVC plugin's call serves AV1 pictures too.
heif_error CountedDecode(void* decoder, heif_image** out)
{
    ++g_pictures;
    return HevcDecoderPlugin().decode_image(decoder, out);
}

heif_error RefusedDecode(void*, heif_image** out)
{
    ++g_pictures;
    *out = nullptr;
    // The message is a string literal because libheif keeps only the pointer, which must stay
    // valid after the return.
    return {heif_error_Decoder_plugin_error, heif_suberror_Unspecified, "refused"};
}

// The HEVC or the AV1 plugin (both decode through the same call) with decode in its place.
heif_decoder_plugin With(heif_error (*decode)(void*, heif_image**), bool av1 = false)
{
    heif_decoder_plugin plugin = av1 && Av1DecoderPlugin() ? *Av1DecoderPlugin() : HevcDecoderPlugin();
    plugin.decode_image = decode;
    return plugin;
}

// The file decoded with plugin in place of libavcodec's for its coding.
QImage DecodeWith(const QByteArray& file, QSize box, const heif_decoder_plugin& plugin, bool av1)
{
    return av1 ? DecodeHeifWith(file, box, nullptr, &plugin) : DecodeHeifWith(file, box, &plugin);
}

} // namespace

class HevcDecoderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void decodesAsLibheifDoes_data();
    void decodesAsLibheifDoes();
    void refusedPictureComesThroughLibheif_data();
    void refusedPictureComesThroughLibheif();

private:
    QString Path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    // Returns the encoded file's bytes, or an empty array when a step fails. The tests check for
    // the empty array, since the data functions that call this do not.
    QByteArray Encode(const QString& name, const QImage& picture, const QStringList& encoderArgs,
                      const QStringList& convertArgs = {}, bool av1 = false);
    // The same as AVIF, through avifenc.
    QByteArray EncodeAvif(const QString& name, const QImage& picture, const QStringList& encoderArgs,
                          const QStringList& convertArgs = {})
    {
        return Encode(name, picture, encoderArgs, convertArgs, true);
    }

    QTemporaryDir m_dir;
};

void HevcDecoderTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A skip in initTestCase skips the whole class, the AV1 rows included.
    if (QStandardPaths::findExecutable(S("heif-enc")).isEmpty())
        QSKIP("heif-enc is missing (Debian package libheif-examples)");
}

// picture through ImageMagick (with convertArgs, such as a 16-bit PNG) into heif-enc, or avifenc.
QByteArray HevcDecoderTest::Encode(const QString& name, const QImage& picture, const QStringList& encoderArgs,
                                   const QStringList& convertArgs, bool av1)
{
    const QString png = Path(name + S(".png"));
    if (!picture.save(png))
        return {};
    // Starts as true because the conversion is optional; a conversion that fails then stops both
    // encoders.
    bool ok = true;
    if (!convertArgs.isEmpty())
        RunTool(S("convert"), QStringList{png} + convertArgs.mid(0, convertArgs.size() - 1)
                                  + QStringList{convertArgs.last() + png}, &ok);
    const QString file = Path(name + (av1 ? S(".avif") : S(".heic")));
    if (ok && av1)
        RunTool(S("avifenc"), QStringList{S("-s"), S("10")} + encoderArgs + QStringList{png, file}, &ok);
    else if (ok)
        RunTool(S("heif-enc"), encoderArgs + QStringList{png, S("-o"), file}, &ok);
    return ok ? ReadBytes(file) : QByteArray();
}

// The files are encoded while the rows are built, before the first row runs. Names within one
// format must differ, or a later file would overwrite an earlier one; HEIC and AVIF can share a
// name because the extension differs.
void HevcDecoderTest::decodesAsLibheifDoes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("pictures");   // how many coded pictures libheif hands the decoder
    QTest::addColumn<bool>("av1");

    const QImage photo = DetailedPicture(640, 480);
    const QStringList deep{S("-depth"), S("16"), S("PNG48:")};
    QTest::newRow("8 bit 4:2:0") << Encode(S("plain"), photo, {S("-q"), S("80")}) << 1 << false;
    // With an odd size the halved chroma planes round up, here to 261 x 196, so a decoder that
    // rounds down loses the last column and row.
    QTest::newRow("10 bit, odd size") << Encode(S("ten"), DetailedPicture(521, 391), {S("-q"), S("80"), S("-b"), S("10")}, deep)
                                      << 1 << false;
    QTest::newRow("12 bit") << Encode(S("twelve"), photo, {S("-q"), S("80"), S("-b"), S("12")}, deep) << 1 << false;
    QTest::newRow("4:2:2") << Encode(S("422"), photo, {S("-q"), S("80"), S("-p"), S("chroma=422")}) << 1 << false;
    QTest::newRow("4:4:4") << Encode(S("444"), photo, {S("-q"), S("80"), S("-p"), S("chroma=444")}) << 1 << false;
    // Colours declared only in the coded stream, as some cameras write them.
    QTest::newRow("limited range BT.709 in the stream")
        << Encode(S("limited"), photo, {S("-q"), S("80"), S("-p"), S("x265:range=limited"), S("-p"), S("x265:colormatrix=bt709")}) << 1 << false;
    QTest::newRow("grey") << Encode(S("grey"), photo.convertToFormat(QImage::Format_Grayscale8), {S("-q"), S("80")}) << 1 << false;

    // The transparency is a picture of its own.
    QImage hole = photo.convertToFormat(QImage::Format_ARGB32);
    for (int y = 100; y < 300; ++y) {
        // Alpha varies across the hole to test partly transparent values as well: it runs from 200
        // to 255, starts again at 0 where x is 256, and ends at 143.
        for (int x = 200; x < 400; ++x)
            hole.setPixel(x, y, qRgba(0, 0, 0, x % 256));
    }
    // Two pictures are expected: the colours and the alpha plane, each coded by itself.
    QTest::newRow("transparency") << Encode(S("hole"), hole, {S("-q"), S("80")}) << 2 << false;

    // Turned and mirrored by the file: orientation 7 is a mirror and a quarter turn.
    const QString turned = Path(S("turned.heic"));
    QTest::newRow("turned and mirrored")
        << (WriteTransformedHeic(turned, QuadrantPicture(400, 300), 7) ? ReadBytes(turned) : QByteArray()) << 1 << false;

    // A phone's grid of tiles, the last column and row cut.
    const QImage wide = DetailedPicture(1024, 1024);
    QList<QByteArray> tiles;
    for (int row = 0; row < 2; ++row) {
        // Tiles are added row by row, left to right, the order in which a HEIF grid lists them.
        for (int column = 0; column < 2; ++column)
            tiles << Encode(S("tile%1%2").arg(row).arg(column), wide.copy(column * 512, row * 512, 512, 512),
                            {S("-q"), S("80")});
    }
    // Four tiles of 512 cover 1024 x 1024, and the output size of 1000 x 700 cuts 24 columns and
    // 324 rows off the far edges.
    QTest::newRow("grid of 2 x 2 tiles") << GridHeic(tiles, 2, 2, QSize(512, 512), 1000, 700) << 4 << false;

    // AVIF, as avifenc writes it.
    QTest::newRow("AV1 8 bit 4:2:0") << EncodeAvif(S("plain"), photo, {S("-d"), S("8")}) << 1 << true;
    QTest::newRow("AV1 10 bit 4:4:4, odd size")
        << EncodeAvif(S("ten"), DetailedPicture(521, 391), {S("-d"), S("10"), S("-y"), S("444")}, deep) << 1 << true;
    QTest::newRow("AV1 12 bit 4:2:2") << EncodeAvif(S("twelve"), photo, {S("-d"), S("12"), S("-y"), S("422")}, deep) << 1 << true;
    QTest::newRow("AV1 limited range BT.709")
        << EncodeAvif(S("limited"), photo, {S("-d"), S("8"), S("--cicp"), S("1/13/1"), S("-r"), S("limited")}) << 1 << true;
    QTest::newRow("AV1 grey") << EncodeAvif(S("grey"), photo, {S("-d"), S("8"), S("-y"), S("400")}) << 1 << true;
    QTest::newRow("AV1 transparency") << EncodeAvif(S("hole"), hole, {S("-d"), S("8")}) << 2 << true;
    QTest::newRow("AV1 grid of 2 x 2 tiles")
        << EncodeAvif(S("grid"), DetailedPicture(1000, 700), {S("-d"), S("8"), S("-g"), S("2x2")}) << 4 << true;
}

// The count matters as much as the pixels: were the plugin passed over, libheif's decoder would be
// compared with itself and the rows would pass without testing anything.
void HevcDecoderTest::decodesAsLibheifDoes()
{
    QFETCH(QByteArray, file);
    QFETCH(int, pictures);
    QFETCH(bool, av1);
    // Both skips must come before the check for an empty file, because a missing avifenc also
    // leaves the row's file empty.
    if (av1 && QStandardPaths::findExecutable(S("avifenc")).isEmpty())
        QSKIP("avifenc is missing (Debian package libavif-bin)");
    if (av1 && !Av1DecoderPlugin())
        QSKIP("this libavcodec has no AV1 decoder");
    QVERIFY(!file.isEmpty());
    const HeifHeader header = ReadHeifHeader(file);
    QVERIFY(header.valid);

    const heif_decoder_plugin counted = With(CountedDecode, av1);
    // The first pass has no box. The second asks for a quarter of each side, such as 160 x 120 for
    // 640 x 480, to take the shrinking path as well.
    for (const QSize box : {QSize(), QSize(header.width / 4, header.height / 4)}) {
        const QImage library = DecodeHeifWith(file, box, nullptr);
        QVERIFY(!library.isNull());
        // Reset after the library's decode and right before the measured one, for each box anew.
        g_pictures = 0;
        const QImage ours = DecodeWith(file, box, counted, av1);
        QCOMPARE(g_pictures.load(), pictures);
        QCOMPARE(ours.size(), library.size());
        QCOMPARE(ours.format(), library.format());
        const Difference d = Compare(ours, library);
        // The limits work together: a rounding step of up to 2 may occur, but the mean of 0.01
        // keeps such places rare.
        QVERIFY2(d.mean <= 0.01 && d.largest <= 2, qPrintable(S("mean %1, largest %2").arg(d.mean).arg(d.largest)));
    }
    // The grid's tiles sit where they belong.
    if (pictures == 4) {
        const QImage decoded = DecodeHeif(file);
        QCOMPARE(decoded.size(), QSize(1000, 700));
        // The reference is made as the source was: the AVIF grid from a 1000 x 700 picture, the
        // HEIC grid from tiles of a 1024 x 1024 one. The comparison above cannot see misplaced
        // tiles if both decodes misplace them alike.
        const QImage picture = av1 ? DetailedPicture(1000, 700) : DetailedPicture(1024, 1024).copy(0, 0, 1000, 700);
        QVERIFY(MeanDifference(decoded, picture) < 3);
    }
}

void HevcDecoderTest::refusedPictureComesThroughLibheif_data()
{
    QTest::addColumn<bool>("av1");
    QTest::newRow("HEVC") << false;
    QTest::newRow("AV1") << true;
}

// The count of 1 proves that the plugin was asked before libheif's decoder took over. The
// difference must be exactly 0, because the same decoder then produces both pictures.
void HevcDecoderTest::refusedPictureComesThroughLibheif()
{
    QFETCH(bool, av1);
    if (av1 && (QStandardPaths::findExecutable(S("avifenc")).isEmpty() || !Av1DecoderPlugin()))
        QSKIP("avifenc (Debian package libavif-bin) or libavcodec's AV1 decoder is missing");
    const QImage picture = DetailedPicture(320, 240);
    const QByteArray file = av1 ? EncodeAvif(S("refused"), picture, {S("-d"), S("8")})
                                : Encode(S("refused"), picture, {S("-q"), S("80")});
    QVERIFY(!file.isEmpty());
    const heif_decoder_plugin refusing = With(RefusedDecode, av1);
    g_pictures = 0;
    const QImage decoded = DecodeWith(file, QSize(), refusing, av1);
    QCOMPARE(g_pictures.load(), 1);
    QCOMPARE(decoded.size(), QSize(320, 240));
    QCOMPARE(MaxDifference(decoded, DecodeHeifWith(file, QSize(), nullptr)), 0);
}

KV_TEST_MAIN(HevcDecoderTest, QCoreApplication)
#include "HevcDecoderTest.moc"
