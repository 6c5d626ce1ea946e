#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "imaging/TiffDecoder.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace ImageTestTools;

namespace {

// A picture with smooth ramps and sharp edges; 8-bit, so that deeper files made from it say
// exactly the same values.
QImage Picture()
{
    return DetailedPicture(203, 131);   // odd sizes: no strip or tile comes out even
}

// An uncompressed RGB file, little-endian, directory first and pixels after it: pixel (x, y) is
// (16 x, 32 y, 200) at 8 bits a sample.
QByteArray HandMadeTiff(quint32 width, quint32 height, quint16 bits)
{
    QByteArray d("II*\0", 4);
    const auto u16 = [&](quint32 v) { d.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    const auto u32 = [&](quint32 v) { u16(v & 0xFFFF); u16(v >> 16); };
    const int entries = 10;
    const quint32 pixels = 8 + 2 + entries * 12 + 4 + 6;
    u32(8);
    u16(entries);
    const auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) { u16(tag); u16(type); u32(count); u32(value); };
    entry(256, 4, 1, width);
    entry(257, 4, 1, height);
    entry(258, 3, 3, pixels - 6);          // 3 x bits, stored just before the pixels
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, pixels);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, height);
    entry(279, 4, 1, width * height * 3);
    entry(284, 3, 1, 1);
    u32(0);
    u16(bits); u16(bits); u16(bits);
    for (quint32 y = 0; y < height && width * height < 1000000; ++y) {
        for (quint32 x = 0; x < width; ++x)
            d.append(char(16 * x)).append(char(32 * y)).append(char(200));
    }
    return d;
}

} // namespace

class TiffDecoderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void decodesAsImageMagickWrites_data();
    void decodesAsImageMagickWrites();
    void planarEqualsChunky_data();
    void planarEqualsChunky();
    void labWhiteIsWhite();
    void transparencyOnWhite();
    void refusesBrokenFiles_data();
    void refusesBrokenFiles();
    void cancelStopsDecode();

private:
    // A file made by ImageMagick from the picture (or, with a "-size" first, from what args draw).
    QString Make(const QString& name, const QStringList& args);
    QTemporaryDir m_dir;
    QString m_png;
    QImage m_picture;
};

void TiffDecoderTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_picture = Picture();
    m_png = m_dir.filePath(QStringLiteral("picture.png"));
    QVERIFY(m_picture.save(m_png));
}

QString TiffDecoderTest::Make(const QString& name, const QStringList& args)
{
    return MadeByConvert(m_png, args, m_dir.filePath(name));
}

void TiffDecoderTest::decodesAsImageMagickWrites_data()
{
    // The largest difference each kind may show: to the picture where it keeps every value (0),
    // else to ImageMagick's own reading of the file (a few levels of rounding).
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<bool>("lossless");
    const auto row = [](const char* name, const char* args, int tolerance, bool lossless = true) {
        QTest::newRow(name) << QString::fromLatin1(args).split(u' ', Qt::SkipEmptyParts) << tolerance << lossless;
    };
    row("8-bit RGB", "-depth 8 -compress none", 0);
    row("8-bit RGB, LZW with predictor", "-depth 8 -compress lzw -define tiff:predictor=2", 0);
    row("16-bit RGB, Deflate", "-depth 16 -compress zip", 0);
    row("16-bit RGB, Deflate with predictor", "-depth 16 -compress zip -define tiff:predictor=2", 0);
    row("16-bit RGB, big-endian", "-depth 16 -endian MSB", 0);
    row("16-bit planar", "-depth 16 -interlace plane", 0);
    row("16-bit planar, tiled", "-depth 16 -interlace plane -define tiff:tile-geometry=64x48", 0);
    row("8-bit chunky, tiled", "-depth 8 -define tiff:tile-geometry=32x32", 0);
    row("32-bit RGB", "-depth 32", 0);
    row("32-bit floating point RGB", "-depth 32 -define quantum:format=floating-point", 1);
    row("16-bit floating point RGB", "-depth 16 -define quantum:format=floating-point", 1);
    row("one strip", "-depth 8 -define tiff:rows-per-strip=131", 0);
    row("JPEG-coded YCbCr", "-compress jpeg -quality 95", 3, false);
    row("palette", "-colors 200 -type palette", 1, false);
    row("4-bit palette", "-colors 16 -type palette -depth 4", 1, false);
    row("1-bit, Group 4", "-monochrome -compress group4", 0, false);
    row("8-bit grey", "-colorspace Gray -depth 8", 1, false);
    row("12-bit grey", "-colorspace Gray -depth 12", 1, false);
    row("16-bit CMYK", "-colorspace CMYK -depth 16", 2, false);
    row("16-bit CMYK, JPEG-coded", "-colorspace CMYK -depth 16 -compress jpeg -quality 95", 3, false);
    row("8-bit CMYK", "-colorspace CMYK -depth 8", 2, false);
}

void TiffDecoderTest::decodesAsImageMagickWrites()
{
    QFETCH(QStringList, args);
    QFETCH(int, tolerance);
    QFETCH(bool, lossless);
    const QString tiff = Make(QStringLiteral("made.tif"), args);
    QVERIFY(!tiff.isEmpty());
    ImageFailure failure = ImageFailure::Unknown;
    const QImage image = DecodeTiff(ReadBytes(tiff), &failure);
    QVERIFY2(!image.isNull(), qPrintable(QString::number(int(failure))));
    QCOMPARE(image.format(), QImage::Format_RGB888);
    QCOMPARE(image.size(), m_picture.size());
    const TiffHeader header = ReadTiffHeader(ReadBytes(tiff));
    QVERIFY(header.valid);
    QCOMPARE(QSize(header.width, header.height), m_picture.size());
    QImage expected = m_picture;
    if (!lossless) {
        bool ok = false;
        const QByteArray ppm = RunTool(QStringLiteral("convert"), {tiff, QStringLiteral("-colorspace"), QStringLiteral("sRGB"),
            QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("ppm:-")}, &ok);
        QVERIFY(ok && expected.loadFromData(ppm, "PPM"));
    }
    const int difference = MaxDifference(image, expected);
    QVERIFY2(difference <= tolerance, qPrintable(QStringLiteral("differs by %1").arg(difference)));
}

void TiffDecoderTest::planarEqualsChunky_data()
{
    QTest::addColumn<QString>("depth");
    QTest::addColumn<QString>("colourspace");
    QTest::newRow("16-bit RGB") << "16" << "sRGB";
    QTest::newRow("8-bit RGB") << "8" << "sRGB";
    QTest::newRow("12-bit grey") << "12" << "Gray";
    QTest::newRow("16-bit CMYK") << "16" << "CMYK";
    QTest::newRow("32-bit RGB") << "32" << "sRGB";
}

void TiffDecoderTest::planarEqualsChunky()
{
    // The same pixels laid out two ways decode the same, on every run: nothing the decoder did
    // not fill can differ between them.
    QFETCH(QString, depth);
    QFETCH(QString, colourspace);
    const QStringList common{QStringLiteral("-colorspace"), colourspace, QStringLiteral("-depth"), depth};
    const QString chunky = Make(QStringLiteral("chunky.tif"), common);
    const QString planar = Make(QStringLiteral("planar.tif"), common + QStringList{QStringLiteral("-interlace"), QStringLiteral("plane")});
    QVERIFY(!chunky.isEmpty() && !planar.isEmpty());
    const QImage a = DecodeTiff(ReadBytes(chunky));
    const QImage b = DecodeTiff(ReadBytes(planar));
    QVERIFY(!a.isNull());
    QCOMPARE(b, a);
    // ImageMagick packs 12-bit samples into tiles wrongly (its own reader disagrees with its
    // strips), so tiles are compared at whole bytes only.
    if (depth != u"12") {
        const QString tiled = Make(QStringLiteral("tiled.tif"), common + QStringList{QStringLiteral("-interlace"),
            QStringLiteral("plane"), QStringLiteral("-define"), QStringLiteral("tiff:tile-geometry=48x32")});
        QVERIFY(!tiled.isEmpty());
        QCOMPARE(DecodeTiff(ReadBytes(tiled)), a);
    }
    QCOMPARE(DecodeTiff(ReadBytes(planar)), b);
    if (colourspace == u"Gray") {
        // 12 bits a sample: the grey of the picture, as ImageMagick reads it back.
        bool ok = false;
        const QByteArray pgm = RunTool(QStringLiteral("convert"), {chunky, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("pgm:-")}, &ok);
        QVERIFY(ok);
        QImage grey;
        QVERIFY(grey.loadFromData(pgm, "PGM"));
        QVERIFY(MaxDifference(a, grey.convertToFormat(QImage::Format_RGB888)) <= 1);
    }
}

void TiffDecoderTest::labWhiteIsWhite()
{
    // L* 100 a* 0 b* 0 is the white of the page, at 8 and 16 bits.
    for (const int depth : {8, 16}) {
        const QString white = Make(QStringLiteral("white.tif"), {QStringLiteral("-size"), QStringLiteral("8x8"),
            QStringLiteral("xc:white"), QStringLiteral("-colorspace"), QStringLiteral("Lab"), QStringLiteral("-depth"),
            QString::number(depth), QStringLiteral("-compress"), QStringLiteral("none")});
        QVERIFY(!white.isEmpty());
        // ImageMagick's white is a* -2 b* -2; exactly 100/0/0 is written over its pixels, which
        // follow its 8-byte header.
        const QByteArray pixel = depth == 8 ? QByteArray("\xFF\0\0", 3) : QByteArray("\xFF\xFF\0\0\0\0", 6);
        QByteArray bytes = ReadBytes(white);
        bytes.replace(8, 64 * pixel.size(), pixel.repeated(64));
        const QImage image = DecodeTiff(bytes);
        QVERIFY(!image.isNull());
        QCOMPARE(image.pixelColor(3, 3), QColor(255, 255, 255));
    }
    // The picture in 16-bit Lab relative to D65 (ImageMagick's white point) keeps its colours.
    // (ImageMagick's 8-bit Lab is too coarse to compare with: its own reading differs by 44.)
    const QString lab = Make(QStringLiteral("lab.tif"), {QStringLiteral("-colorspace"), QStringLiteral("Lab"),
        QStringLiteral("-depth"), QStringLiteral("16")});
    const QImage picture = DecodeTiff(ReadBytes(lab));
    QVERIFY(!picture.isNull());
    // Dark blue, where sRGB's curve is steepest, moves most.
    const Difference difference = Compare(picture, m_picture);
    QVERIFY2(difference.largest <= 10 && difference.mean < 1,
             qPrintable(QStringLiteral("differs by %1, %2 on the whole").arg(difference.largest).arg(difference.mean)));
}

void TiffDecoderTest::transparencyOnWhite()
{
    // Half transparent red over nothing: pink on the page, whether stored multiplied or not.
    for (const char* alpha : {"unassociated", "associated"}) {
        const QString tiff = Make(QStringLiteral("alpha.tif"), {QStringLiteral("-size"), QStringLiteral("8x8"),
            QStringLiteral("xc:rgba(255,0,0,0.5)"), QStringLiteral("-define"),
            QStringLiteral("tiff:alpha=") + QLatin1String(alpha)});
        QVERIFY(!tiff.isEmpty());
        const QImage image = DecodeTiff(ReadBytes(tiff));
        QVERIFY(!image.isNull());
        const QColor c = image.pixelColor(2, 2);
        QVERIFY2(c.red() == 255 && std::abs(c.green() - 128) <= 2 && std::abs(c.blue() - 128) <= 2,
                 qPrintable(c.name() + QLatin1Char(' ') + QLatin1String(alpha)));
    }
}

void TiffDecoderTest::refusesBrokenFiles_data()
{
    // An uncompressed 8-bit RGB file of 16 x 8 laid out by hand: header, directory, then pixels.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("failure");
    const QByteArray whole = HandMadeTiff(16, 8, 8);
    QTest::newRow("as made") << whole << int(ImageFailure::Unknown);
    QTest::newRow("cut in the pixels") << whole.left(whole.size() - 100) << int(ImageFailure::CutShort);
    QTest::newRow("cut in the directory") << whole.left(40) << int(ImageFailure::Damaged);
    QTest::newRow("only the header") << whole.left(8) << int(ImageFailure::Damaged);
    QTest::newRow("no width") << HandMadeTiff(0, 8, 8) << int(ImageFailure::Damaged);
    QTest::newRow("too many pixels") << HandMadeTiff(20000, 7000, 8) << int(ImageFailure::TooManyPixels);
    QTest::newRow("bits a sample unknown") << HandMadeTiff(16, 8, 0) << int(ImageFailure::Damaged);
}

void TiffDecoderTest::refusesBrokenFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(int, failure);
    ImageFailure why = ImageFailure::Unknown;
    const QImage image = DecodeTiff(file, &why);
    QCOMPARE(image.isNull(), failure != int(ImageFailure::Unknown));
    if (image.isNull())
        QCOMPARE(int(why), failure);
    else
        QCOMPARE(image.pixelColor(15, 7), QColor(15 * 16, 7 * 32, 200));
}

void TiffDecoderTest::cancelStopsDecode()
{
    // Both readers: the samples read here (16-bit RGB) and libtiff's (a palette).
    for (const QStringList& args : {QStringList{QStringLiteral("-depth"), QStringLiteral("16")},
                                    QStringList{QStringLiteral("-colors"), QStringLiteral("16"), QStringLiteral("-type"), QStringLiteral("palette")}}) {
        const QByteArray tiff = ReadBytes(Make(QStringLiteral("cancel.tif"), args));
        WorkerStatusFlag status{WorkerStatus::CancelRequested};
        ImageFailure why = ImageFailure::Unknown;
        QVERIFY(DecodeTiff(tiff, &why, &status).isNull());
        QCOMPARE(int(why), int(ImageFailure::Cancelled));
        status.store(WorkerStatus::Running);
        QVERIFY(!DecodeTiff(tiff, &why, &status).isNull());
    }
}

KV_TEST_MAIN(TiffDecoderTest, QCoreApplication)
#include "TiffDecoderTest.moc"
