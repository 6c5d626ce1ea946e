/*
 * Feeds WebP files made on the spot by ImageMagick's convert to ReadWebpHeader and DecodeWebp and
 * checks the size, colours and failure codes that come back. initTestCase must run first: it makes
 * the one source picture, which the tests reach through Make. The decoded result is then held
 * against convert's own reading of the same file, against known colours, or against the failure
 * named in the data row.
 */
#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "imaging/WebpDecoder.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace ImageTestTools;

class WebpDecoderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void decodes_data();
    void decodes();
    void shrinksToTheBox_data();
    void shrinksToTheBox();
    void transparencyOnWhite();
    void firstFrameOfAnimation();
    void refusesBrokenFiles_data();
    void refusesBrokenFiles();

private:
    QString Make(const QString& name, const QStringList& args);
    QTemporaryDir m_dir;
    QString m_png;
    QImage m_picture;
};

void WebpDecoderTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Both sides are odd, so the half-resolution colour planes of lossy WebP end in a partly used
    // sample at the right and bottom edges.
    m_picture = DetailedPicture(301, 203);
    m_png = m_dir.filePath(QStringLiteral("picture.png"));
    QVERIFY(m_picture.save(m_png));
}

// Callers take an empty path as failure. Rows of one test reuse the same name in m_dir, so a file
// has to be read before the next call for that name.
QString WebpDecoderTest::Make(const QString& name, const QStringList& args)
{
    return MadeByConvert(m_png, args, m_dir.filePath(name));
}

void WebpDecoderTest::decodes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("tolerance");   // to ImageMagick's own reading of the file
    QTest::newRow("lossless") << QStringList{QStringLiteral("-define"), QStringLiteral("webp:lossless=true")} << 0;
    QTest::newRow("lossy") << QStringList{QStringLiteral("-quality"), QStringLiteral("90")} << 2;
}

void WebpDecoderTest::decodes()
{
    QFETCH(QStringList, args);
    QFETCH(int, tolerance);
    const QString webp = Make(QStringLiteral("made.webp"), args);
    QVERIFY(!webp.isEmpty());
    const QByteArray bytes = ReadBytes(webp);
    const WebpHeader header = ReadWebpHeader(bytes);
    QVERIFY(header.valid);
    QVERIFY(!header.animated);
    QCOMPARE(QSize(header.width, header.height), m_picture.size());
    ImageFailure failure = ImageFailure::Unknown;
    const QImage image = DecodeWebp(bytes, QSize(), &failure);
    QVERIFY2(!image.isNull(), qPrintable(QString::number(int(failure))));
    QCOMPARE(image.format(), QImage::Format_RGB888);
    bool ok = false;
    QImage expected;
    // The yardstick is convert's decoding of the same WebP, so the tolerance measures only the
    // difference between two decoders, not what lossy compression did to the picture.
    QVERIFY(expected.loadFromData(RunTool(QStringLiteral("convert"), {webp, QStringLiteral("ppm:-")}, &ok), "PPM"));
    QVERIFY(MaxDifference(image, expected) <= tolerance);
    // Only a lossless file can give back the source pixels. The source is converted first because
    // images of different formats do not compare equal.
    if (tolerance == 0)
        QCOMPARE(image, m_picture.convertToFormat(QImage::Format_RGB888));
}

void WebpDecoderTest::shrinksToTheBox_data()
{
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("no box") << QSize() << QSize(4000, 3000);
    // Half of 4000x3000 still covers 1024x768; another halving to 1000x750 would not.
    QTest::newRow("the projector's") << QSize(1024, 768) << QSize(2000, 1500);
    // The expected size is an eighth, although a sixteenth (250 wide) would still cover 160x120.
    QTest::newRow("the thumbnail's") << QSize(160, 120) << QSize(500, 375);
    QTest::newRow("larger than the picture") << QSize(5000, 4000) << QSize(4000, 3000);
}

void WebpDecoderTest::shrinksToTheBox()
{
    QFETCH(QSize, box);
    QFETCH(QSize, decoded);
    // Static, so that the 12-megapixel file is encoded once and shared by the rows; it stays in
    // m_dir between them.
    static QString made;
    if (made.isEmpty()) {
        made = Make(QStringLiteral("large.webp"), {QStringLiteral("-size"), QStringLiteral("4000x3000"),
            QStringLiteral("gradient:#204060-#e0c0a0"), QStringLiteral("-quality"), QStringLiteral("80")});
    }
    QVERIFY(!made.isEmpty());
    const QImage image = DecodeWebp(ReadBytes(made), box);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), decoded);
    // The shrunk picture is the picture: the gradient's ends where they were.
    QVERIFY(std::abs(image.pixelColor(image.width() / 2, 2).red() - 0x20) <= 4);
    // Red climbs from 32 at the top to 224 at the bottom. Even at 375 rows that is about half a
    // step per row, so two rows in from the edge costs about 1 of the 4 allowed.
    QVERIFY(std::abs(image.pixelColor(image.width() / 2, image.height() - 3).red() - 0xe0) <= 4);
}

void WebpDecoderTest::transparencyOnWhite()
{
    // Lossless WebP keeps alpha with the pixels, lossy WebP in a chunk of its own, so both ways
    // are run.
    for (const char* kind : {"true", "false"}) {
        const QString webp = Make(QStringLiteral("alpha.webp"), {QStringLiteral("-size"), QStringLiteral("16x16"),
            QStringLiteral("xc:rgba(255,0,0,0.5)"), QStringLiteral("-define"), QStringLiteral("webp:lossless=") + QLatin1String(kind)});
        QVERIFY(!webp.isEmpty());
        const QImage image = DecodeWebp(ReadBytes(webp));
        QVERIFY(!image.isNull());
        const QColor c = image.pixelColor(8, 8);
        // Half of red over white is about (255, 128, 128). Over black, red would drop to about 128
        // and green to 0.
        QVERIFY2(c.red() >= 250 && std::abs(c.green() - 128) <= 6 && std::abs(c.blue() - 128) <= 6,
                 qPrintable(c.name() + QLatin1Char(' ') + QLatin1String(kind)));
    }
}

void WebpDecoderTest::firstFrameOfAnimation()
{
    // Red, then blue over the left half only: the first frame is the whole red canvas.
    const QString webp = Make(QStringLiteral("animated.webp"), {QStringLiteral("-size"), QStringLiteral("64x48"),
        QStringLiteral("-delay"), QStringLiteral("50"), QStringLiteral("xc:red"), QStringLiteral("-size"),
        QStringLiteral("32x48"), QStringLiteral("xc:blue"), QStringLiteral("-loop"), QStringLiteral("0")});
    QVERIFY(!webp.isEmpty());
    const QByteArray bytes = ReadBytes(webp);
    // Proves that convert really wrote animation frames; a still picture would make the rest of
    // the test meaningless.
    QVERIFY(bytes.contains("ANMF"));
    const WebpHeader header = ReadWebpHeader(bytes);
    QVERIFY(header.valid);
    QVERIFY(header.animated);
    QCOMPARE(QSize(header.width, header.height), QSize(64, 48));
    // The box is a quarter of the canvas, yet the full 64x48 is expected: an animation's frame is
    // not shrunk.
    const QImage image = DecodeWebp(bytes, QSize(16, 12));
    QCOMPARE(image.size(), QSize(64, 48));
    QCOMPARE(image.pixelColor(10, 10).red(), 255);
    QVERIFY(image.pixelColor(10, 10).blue() < 8);
    QCOMPARE(image.pixelColor(50, 40).red(), 255);
}

void WebpDecoderTest::refusesBrokenFiles_data()
{
    QTest::addColumn<int>("keep");       // bytes kept of the lossy file
    QTest::addColumn<int>("overwrite");  // bytes overwritten with garbage after the headers
    QTest::addColumn<int>("failure");
    // A negative keep cuts that many bytes off the end, a positive one is the length left, and 0
    // leaves the file whole.
    QTest::newRow("cut in the picture") << -400 << 0 << int(ImageFailure::CutShort);
    QTest::newRow("only the RIFF header") << 12 << 0 << int(ImageFailure::CutShort);
    QTest::newRow("picture data damaged") << 0 << 200 << int(ImageFailure::Damaged);
}

void WebpDecoderTest::refusesBrokenFiles()
{
    QFETCH(int, keep);
    QFETCH(int, overwrite);
    QFETCH(int, failure);
    const QString webp = Make(QStringLiteral("broken.webp"), {QStringLiteral("-quality"), QStringLiteral("90")});
    QVERIFY(!webp.isEmpty());
    QByteArray bytes = ReadBytes(webp);
    if (keep < 0)
        bytes.chop(-keep);
    else if (keep > 0)
        bytes.truncate(keep);
    // Bytes are exchanged one for one, so the length stays right and the row cannot pass as a file
    // cut short.
    if (overwrite)
        bytes.replace(40, overwrite, QByteArray(overwrite, '\x5A'));
    // Starts as a value that no row expects, so DecodeWebp has to set the reason itself.
    ImageFailure why = ImageFailure::Unknown;
    QVERIFY(DecodeWebp(bytes, QSize(), &why).isNull());
    QCOMPARE(int(why), failure);
}

KV_TEST_MAIN(WebpDecoderTest, QCoreApplication)
#include "WebpDecoderTest.moc"
