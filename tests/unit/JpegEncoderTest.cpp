/*
 * Runs generated pictures through the JPEG encoder, the thumbnail maker and the resampler, then
 * reads the resulting bytes or pixels back with Qt and compares them with what was put in. The
 * _data slots fill tables whose rows reach the slot of the same name through QFETCH. JPEG colours
 * are compared within a tolerance because the format is lossy, while the resampler has to
 * reproduce a flat colour exactly. The class has no fields, so the tests share no state and can
 * run singly.
 */
#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "imaging/ImageResampler.h"
#include "imaging/JpegEncoder.h"
#include "imaging/Thumbnail.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QImageReader>
#include <QTest>

using namespace ImageTestTools;

class JpegEncoderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encodesEveryFormatAs24BitColour_data();
    void encodesEveryFormatAs24BitColour();
    void appliesTheColourProfile();
    void refusesNothingToEncode();
    void thumbnailSizes_data();
    void thumbnailSizes();
    void resampleKeepsFlatColourAndSize_data();
    void resampleKeepsFlatColourAndSize();
    void resampleIsSharperThanSmoothScaling();
};

void JpegEncoderTest::encodesEveryFormatAs24BitColour_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("RGB888") << int(QImage::Format_RGB888);
    QTest::newRow("RGB32") << int(QImage::Format_RGB32);
    QTest::newRow("ARGB32 premultiplied") << int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("grey") << int(QImage::Format_Grayscale8);
    QTest::newRow("palette") << int(QImage::Format_Indexed8);
    QTest::newRow("1 bit") << int(QImage::Format_Mono);
}

void JpegEncoderTest::encodesEveryFormatAs24BitColour()
{
    QFETCH(int, format);
    // The loss of this conversion, large for 1 bit, is already in source when it is encoded. The
    // decoded picture is compared with source, not with the first picture, so just the JPEG loss
    // counts.
    const QImage source = QuadrantPicture(64, 48).convertToFormat(QImage::Format(format));
    const QByteArray jpeg = EncodeJpeg(source, 95);
    // FFD8 and FFD9 are the markers that open and close a JPEG stream.
    QVERIFY(jpeg.startsWith(FromHex("FFD8")));
    QVERIFY(jpeg.endsWith(FromHex("FFD9")));
    // A progressive file would carry FFC2 here. Inside the compressed data an FF byte is followed
    // by 00 or a restart marker, so the search can't hit there by chance.
    QVERIFY(jpeg.indexOf(FromHex("FFC0")) > 0);   // baseline
    QBuffer buffer;
    buffer.setData(jpeg);
    // The buffer isn't opened here: QImageReader opens a closed device for reading itself.
    QImageReader reader(&buffer, "jpeg");
    const QImage decoded = reader.read();
    QCOMPARE(decoded.size(), QSize(64, 48));
    // Three components: grey sources are written as colour too.
    const int sof = int(jpeg.indexOf(FromHex("FFC0")));
    // The component count is the tenth byte from the marker: 2 bytes of marker, 2 of length, 1 of
    // precision, 2 of height and 2 of width come first, which makes offset 9. The uchar cast keeps
    // a byte above 127 from turning negative.
    QCOMPARE(int(uchar(jpeg[sof + 9])), 3);
    QVERIFY(MeanDifference(decoded, source.convertToFormat(QImage::Format_RGB888)) < 4);
}

void JpegEncoderTest::appliesTheColourProfile()
{
    // An Adobe RGB colour written as is would look dull on the projector.
    QImage source(32, 32, QImage::Format_RGB32);
    source.fill(QColor(60, 160, 90));
    source.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    // Qt's own conversion gives the reference, taken before any JPEG loss.
    QImage expected = source.convertedToColorSpace(QColorSpace(QColorSpace::SRgb));
    QImage decoded;
    QVERIFY(decoded.loadFromData(EncodeJpeg(source, 100), "JPEG"));
    const QColor got = decoded.pixelColor(16, 16);
    const QColor want = expected.pixelColor(16, 16);
    // Up to 5 steps of difference per channel are allowed for the loss of the JPEG round trip.
    QVERIFY2(std::abs(got.red() - want.red()) < 6 && std::abs(got.green() - want.green()) < 6
                 && std::abs(got.blue() - want.blue()) < 6,
             qPrintable(QStringLiteral("%1 vs %2").arg(got.name(), want.name())));
    // Guards the test itself. The check above lets red and green be off by at most 5 each, 10
    // together. As the profile moves them by more than 20, an encoder that ignored it could not
    // pass.
    QVERIFY(std::abs(want.green() - 160) + std::abs(want.red() - 60) > 20);   // a real change
    // The converted picture carries no colour space any more, so it can't be converted a second
    // time by its tag.
    QVERIFY(!ToSrgb24Bits(source).colorSpace().isValid());
}

void JpegEncoderTest::refusesNothingToEncode()
{
    // A null image gives an empty array, which is how a caller recognises the failure.
    QVERIFY(EncodeJpeg(QImage(), 90).isEmpty());
    QVERIFY(!EncodeJpeg(QuadrantPicture(8, 8), 0).isEmpty());   // quality clamped, not refused
}

void JpegEncoderTest::thumbnailSizes_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("thumbnail");
    // The longer side becomes 160 and the other follows in proportion, rounded: 683 * 160 / 1024 =
    // 106.7, so 107.
    QTest::newRow("landscape slide") << QSize(1024, 683) << QSize(160, 107);
    QTest::newRow("portrait") << QSize(768, 1024) << QSize(120, 160);
    // 2 * 160 / 1024 = 0.3 would round to no rows at all, so the short side is held at 1.
    QTest::newRow("thin strip keeps one row") << QSize(1024, 2) << QSize(160, 1);
    QTest::newRow("small image grows") << QSize(40, 30) << QSize(160, 120);
}

void JpegEncoderTest::thumbnailSizes()
{
    QFETCH(QSize, image);
    QFETCH(QSize, thumbnail);
    QImage decoded;
    // The size is taken from the decoded bytes, so it is the one really written to the JPEG.
    QVERIFY(decoded.loadFromData(MakeThumbnailJpeg(DetailedPicture(image.width(), image.height())), "JPEG"));
    QCOMPARE(decoded.size(), thumbnail);
}

void JpegEncoderTest::resampleKeepsFlatColourAndSize_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<int>("format");
    QTest::newRow("shrink 2.44x") << QSize(2500, 1875) << QSize(1024, 768) << int(QImage::Format_RGB888);
    // 997 / 160 is about 6.23, so the source pixels under a target pixel shift along the row and
    // its weights differ from those of its neighbour.
    QTest::newRow("odd shrink") << QSize(997, 331) << QSize(160, 53) << int(QImage::Format_RGB888);
    QTest::newRow("grow") << QSize(100, 50) << QSize(1024, 512) << int(QImage::Format_RGB888);
    QTest::newRow("to one row") << QSize(1024, 2) << QSize(160, 1) << int(QImage::Format_RGB888);
    // With a single source pixel, any filter reaching past the edge has nothing else to draw from,
    // and the weights still have to add up to one.
    QTest::newRow("from one pixel") << QSize(1, 1) << QSize(768, 768) << int(QImage::Format_RGB888);
    QTest::newRow("grey stays grey") << QSize(640, 480) << QSize(160, 120) << int(QImage::Format_Grayscale8);
    QTest::newRow("RGB32 becomes RGB888") << QSize(300, 200) << QSize(160, 107) << int(QImage::Format_RGB32);
}

void JpegEncoderTest::resampleKeepsFlatColourAndSize()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QFETCH(int, format);
    QImage flat(from, QImage::Format(format));
    // The picture compared with below is filled by the same call, so in the grey row both hold the
    // same grey for this colour.
    flat.fill(QColor(200, 120, 40));
    const QImage result = ResampleImage(flat, to);
    QCOMPARE(result.size(), to);
    QCOMPARE(result.format(), format == QImage::Format_Grayscale8 ? QImage::Format_Grayscale8
                                                                   : QImage::Format_RGB888);
    // The weights of every pixel add up to one: no darkened edges, no banding.
    QImage expected(to, result.format());
    expected.fill(QColor(200, 120, 40));
    // No tolerance here: a weight sum off by a little would show as a difference of one step
    // somewhere.
    QCOMPARE(MaxDifference(result, expected), 0);
}

void JpegEncoderTest::resampleIsSharperThanSmoothScaling()
{
    // Fine stripes just coarser than the target's resolution must survive a 2x reduction.
    QImage stripes(800, 600, QImage::Format_RGB888);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            // Three dark columns alternate with three light ones: x = 0 to 2 gives 25, x = 3 to 5
            // gives 230. The period of 6 pixels becomes 3 at half size, which is still above the 2
            // pixels that the target needs at least.
            const int v = ((x / 3) % 2) ? 230 : 25;
            stripes.setPixelColor(x, y, QColor(v, v, v));
        }
    // Measures the range between the darkest and the lightest pixel in part of one row. The
    // stripes are vertical, so any row would do, and 40 columns starting at 20 cover many periods
    // while staying clear of the left and right edges.
    const auto contrast = [](const QImage& image) {
        int lo = 255, hi = 0;
        for (int x = 20; x < 60; ++x) {
            const int v = qGray(image.pixel(x, 100));
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return hi - lo;
    };
    const QImage ours = ResampleImage(stripes, QSize(400, 300));
    const QImage smooth = stripes.scaled(400, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY2(contrast(ours) > contrast(smooth),
             qPrintable(QStringLiteral("%1 vs %2").arg(contrast(ours)).arg(contrast(smooth))));
}

// The class is declared in a .cpp file and uses Q_OBJECT, so the moc output for it has to be
// included in this same file, after the declaration.
KV_TEST_MAIN(JpegEncoderTest, QCoreApplication)
#include "JpegEncoderTest.moc"
