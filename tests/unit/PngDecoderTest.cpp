/*
 * Compares what DecodePng makes of a PNG with ImageMagick's reading of the same file, and checks
 * which cut or damaged files it still takes and which failure it gives for the others.
 * initTestCase() saves one detailed picture, from which convert makes the variants; Chunks() and
 * ChunkAt() find the byte positions where a file is then cut or altered. Two further tests send 48
 * megapixel photos through NormaliseImage and stop a decode by its status flag. The tests need
 * ImageMagick's convert.
 */
#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "imaging/ImageNormaliser.h"
#include "imaging/PngDecoder.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace ImageTestTools;

namespace {

// The chunks of a PNG: where each starts (its length field) and its type.
QList<std::pair<qsizetype, QByteArray>> Chunks(const QByteArray& png)
{
    QList<std::pair<qsizetype, QByteArray>> chunks;
    // The first chunk follows the eight bytes of the PNG signature.
    qsizetype pos = 8;
    // A chunk takes at least 12 bytes: length, type and checksum of four each. A shorter rest ends
    // the walk, so nothing is read past the end.
    while (pos + 12 <= png.size()) {
        // The length is big-endian and counts the data alone. quint8 keeps bytes from 0x80 up from
        // turning negative where char is signed.
        const qsizetype length = qsizetype(quint8(png[pos])) << 24 | quint8(png[pos + 1]) << 16
            | quint8(png[pos + 2]) << 8 | quint8(png[pos + 3]);
        chunks.append({pos, png.mid(pos + 4, 4)});
        // An IHDR at 8 with 13 bytes of data puts the next chunk at 8 + 12 + 13 = 33.
        pos += 12 + length;
    }
    return chunks;
}

// Gives the position of the first chunk of this type, or of the last one when asked, and -1 when
// there is none. Pixel data may be spread over several IDAT chunks, which is why the last can be
// asked for.
qsizetype ChunkAt(const QByteArray& png, const char* type, bool last = false)
{
    qsizetype found = -1;
    for (const auto& [pos, name] : Chunks(png)) {
        if (name == type) {
            found = pos;
            if (!last)
                break;
        }
    }
    return found;
}

} // namespace

class PngDecoderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void decodesAsImageMagickReads_data();
    void decodesAsImageMagickReads();
    void takesWhatHoldsEveryRow_data();
    void takesWhatHoldsEveryRow();
    void takesFortyEightMegapixels_data();
    void takesFortyEightMegapixels();
    void cancelStopsDecode();

private:
    QString Make(const QString& name, const QStringList& args);
    QTemporaryDir m_dir;
    QString m_png;
    QImage m_picture;
};

void PngDecoderTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The odd width makes rows end within a byte: 257 pixels of 1 bit need 33 bytes, the last
    // holding a single pixel, and at 4 bits the last byte is half used.
    m_picture = DetailedPicture(257, 129);
    m_png = m_dir.filePath(QStringLiteral("picture.png"));
    // PNG is lossless, so m_picture stays the exact answer for files made from this one without a
    // change of pixels.
    QVERIFY(m_picture.save(m_png));
}

QString PngDecoderTest::Make(const QString& name, const QStringList& args)
{
    return MadeByConvert(m_png, args, m_dir.filePath(name));
}

void PngDecoderTest::decodesAsImageMagickReads_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("kind");   // ImageMagick's name of the output, "PNG8" for a palette
    // The arguments are split at spaces, so no single one may contain a space: "-depth 16" becomes
    // two.
    const auto row = [](const char* name, const char* args, const char* kind = "PNG") {
        QTest::newRow(name) << QString::fromLatin1(args).split(u' ', Qt::SkipEmptyParts) << QString::fromLatin1(kind);
    };
    row("8-bit RGB", "");
    row("16-bit RGB", "-depth 16");
    row("interlaced", "-interlace PNG");
    row("palette", "-colors 60", "PNG8");
    row("grey, 1 bit", "-colorspace Gray -depth 1");
    row("grey, 4 bits", "-colorspace Gray -depth 4");
    row("grey, 16 bits", "-colorspace Gray -depth 16");
    // Alpha climbs with the column, from 0 at the left edge to 256/257 at the right, so blending
    // is tried at many levels.
    row("RGBA", "-alpha set -channel A -fx i/w +channel");
    row("RGBA, 16 bits, interlaced", "-alpha set -channel A -fx j/h +channel -depth 16 -interlace PNG");
    row("grey with alpha", "-colorspace Gray -alpha set -channel A -fx i/w +channel");
    // Alpha is 0 or 1 here: i>w/2 holds from column 129 on, which leaves the left half
    // transparent.
    row("palette with transparent entries", "-alpha set -channel A -fx i>w/2 +channel -colors 30", "PNG8");
}

void PngDecoderTest::decodesAsImageMagickReads()
{
    QFETCH(QStringList, args);
    QFETCH(QString, kind);
    const QString file = m_dir.filePath(QStringLiteral("made.png"));
    bool ok = false;
    // The prefix, as in "PNG8:", tells convert which kind to write whatever the file's ending
    // says.
    RunTool(QStringLiteral("convert"), QStringList{m_png} + args + QStringList{kind + QLatin1Char(':') + file}, &ok);
    QVERIFY(ok);
    const QByteArray bytes = ReadBytes(file);
    const PngHeader header = ReadPngHeader(bytes);
    QVERIFY(header.valid);
    QCOMPARE(QSize(header.width, header.height), m_picture.size());
    ImageFailure failure = ImageFailure::Unknown;
    const QImage image = DecodePng(bytes, &failure);
    QVERIFY2(!image.isNull(), qPrintable(QString::number(int(failure))));
    QCOMPARE(image.format(), QImage::Format_RGB888);
    QImage expected;
    // ImageMagick reads the same file, lays it on white and gives 8 bits per channel. The
    // comparison therefore also demands that DecodePng blends transparency onto white.
    QVERIFY(expected.loadFromData(RunTool(QStringLiteral("convert"), {file, QStringLiteral("-background"),
        QStringLiteral("white"), QStringLiteral("-alpha"), QStringLiteral("remove"), QStringLiteral("-depth"),
        QStringLiteral("8"), QStringLiteral("ppm:-")}, &ok), "PPM"));
    const int difference = MaxDifference(image, expected);
    // One step per channel is allowed, as two programs may round differently when they blend or
    // reduce 16 bits to 8.
    QVERIFY2(difference <= 1, qPrintable(QStringLiteral("differs by %1").arg(difference)));
}

void PngDecoderTest::takesWhatHoldsEveryRow_data()
{
    // What becomes of the file; whether it is taken, and why not.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("failure");   // Unknown: taken, the same picture as the whole file
    QTest::newRow("whole") << "" << int(ImageFailure::Unknown);
    QTest::newRow("end chunk cut off") << "no end" << int(ImageFailure::Unknown);
    QTest::newRow("end chunk cut in two") << "half end" << int(ImageFailure::Unknown);
    QTest::newRow("a text chunk's checksum wrong") << "text checksum" << int(ImageFailure::Unknown);
    QTest::newRow("cut in the pixels") << "cut pixels" << int(ImageFailure::CutShort);
    QTest::newRow("pixel data damaged") << "damaged pixels" << int(ImageFailure::Damaged);
    QTest::newRow("only the signature") << "signature" << int(ImageFailure::CutShort);
}

void PngDecoderTest::takesWhatHoldsEveryRow()
{
    QFETCH(QString, change);
    QFETCH(int, failure);
    bool ok = false;
    const QString made = m_dir.filePath(QStringLiteral("texts.png"));
    // The comment is there to give the file a tEXt chunk, which the checksum row needs.
    RunTool(QStringLiteral("convert"), {m_png, QStringLiteral("-set"), QStringLiteral("comment"), QStringLiteral("a note"), made}, &ok);
    QVERIFY(ok);
    QByteArray png = ReadBytes(made);
    const qsizetype end = ChunkAt(png, "IEND");
    const qsizetype text = ChunkAt(png, "tEXt");
    const qsizetype data = ChunkAt(png, "IDAT", true);
    // ChunkAt() gives -1 for a missing chunk, and the edits below would then hit the wrong bytes.
    QVERIFY(end > 0 && text > 0 && data > 0);
    // Offsets count from a chunk's length field, so its data begins at +8. Cutting at end + 6
    // keeps the length and two letters of the type; text + 9 is the second data byte, changed
    // while its checksum stays. The pixel cut leaves 100 bytes of the last IDAT's data, and the
    // damage overwrites 40 bytes from offset 50 of it. "whole" matches no branch and leaves the
    // file as it is.
    if (change == u"no end")
        png.truncate(end);
    else if (change == u"half end")
        png.truncate(end + 6);
    else if (change == u"text checksum")
        png[text + 9] = char(png[text + 9] ^ 0x55);   // the checksum no longer fits
    else if (change == u"cut pixels")
        png.truncate(data + 8 + 100);
    else if (change == u"damaged pixels")
        png.replace(data + 8 + 50, 40, QByteArray(40, '\x5A'));
    else if (change == u"signature")
        png.truncate(8);
    ImageFailure why = ImageFailure::Unknown;
    const QImage image = DecodePng(png, &why);
    // Unknown in the row means that a picture must come back; it must then equal the original
    // exactly, with no tolerance, since only lossless steps lie between.
    QCOMPARE(image.isNull(), failure != int(ImageFailure::Unknown));
    if (image.isNull())
        QCOMPARE(int(why), failure);
    else
        QCOMPARE(image, m_picture.convertToFormat(QImage::Format_RGB888));
}

void PngDecoderTest::takesFortyEightMegapixels_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("PNG") << "png";
    QTest::newRow("TIFF") << "tif";
    QTest::newRow("WebP") << "webp";
}

void PngDecoderTest::takesFortyEightMegapixels()
{
    // A 48 MP photo, as a full-frame camera or a phone takes, is normalised like a small one.
    QFETCH(QString, format);
    // The format serves as the file's ending, by which convert chooses what to write.
    const QString photo = Make(QStringLiteral("large.") + format, {QStringLiteral("-size"), QStringLiteral("8000x6000"),
        QStringLiteral("gradient:#336699-#cc9966"), QStringLiteral("-compress"), QStringLiteral("zip")});
    QVERIFY(!photo.isEmpty());
    QTemporaryDir working;
    const NormaliseResult r = NormaliseImage(photo, working.path(), 90);
    // Removed before the checks, because a failing QCOMPARE leaves the function at once.
    QFile::remove(photo);
    QCOMPARE(int(r.outcome), int(NormaliseOutcome::Done));
    // 8000 / 1024 and 6000 / 768 are both 7.8125, so the photo fills this size without a change of
    // shape.
    QCOMPARE(QSize(r.width, r.height), QSize(1024, 768));
}

void PngDecoderTest::cancelStopsDecode()
{
    const QByteArray png = ReadBytes(m_png);
    // The request stands before the decode begins, so the result does not depend on timing.
    WorkerStatusFlag status{WorkerStatus::CancelRequested};
    ImageFailure why = ImageFailure::Unknown;
    QVERIFY(DecodePng(png, &why, &status).isNull());
    QCOMPARE(int(why), int(ImageFailure::Cancelled));
    // The same bytes and the same flag, now running, give the full picture, which shows that the
    // flag alone stopped the first attempt.
    status.store(WorkerStatus::Running);
    QCOMPARE(DecodePng(png, &why, &status), m_picture.convertToFormat(QImage::Format_RGB888));
}

KV_TEST_MAIN(PngDecoderTest, QCoreApplication)
#include "PngDecoderTest.moc"
