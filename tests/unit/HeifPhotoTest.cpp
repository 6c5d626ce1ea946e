/*
 * Sends generated photos through the image normaliser and the HEIF decoder, then compares the
 * pixels with a reference reached by another route, or checks that a damaged file is dropped. Data
 * rows name the encoder and its arguments. The test bodies make a picture, have an outside tool or
 * libheif encode it, and judge the result by PSNR, by corner colours or by outcome and message.
 * Before each row, init makes a working folder inside one temporary folder that the whole run
 * shares. A missing encoder skips the row, while a failing convert or exiftool fails it.
 */
#include "HeifTestFiles.h"
#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "imaging/HeifDecoder.h"
#include "imaging/ImageHeader.h"
#include "imaging/ImageNormaliser.h"
#include "imaging/JpegEncoder.h"


#include <QColorSpace>
#include <QDir>
#include <QImageReader>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace ImageTestTools;
using namespace HeifTestFiles;

// HEIF (HEIC) and AVIF photos, made at test time by heif-enc and avifenc, or by libheif's
// encoder where the file must carry a rotation or mirroring of its own.
namespace {

// Gives the pixels as stored: an orientation tag in the file is not applied, so a picture that
// still needed turning shows up as a mismatch. A file that cannot be read gives a null image,
// which Psnr scores as 0.
QImage ReadRgbImage(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return reader.read().convertToFormat(QImage::Format_RGB888);
}

// Peak signal-to-noise ratio of two images of one size, over all three channels.
double Psnr(const QImage& a, const QImage& b)
{
    // Two null images have equal sizes, so the null check is needed as well. A score of 0 fails
    // every threshold used here.
    if (a.size() != b.size() || a.isNull())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i)
            sum += double(p[i] - q[i]) * double(p[i] - q[i]);
    }
    // The sum runs over three bytes per pixel, hence the factor 3. The first factor is a double so
    // that the product is not computed in int.
    const double mse = sum / (double(x.width()) * x.height() * 3);
    // Identical pictures would divide by zero, so they get 99, above any threshold used here. For
    // scale: a mean squared error of 103 gives about 28 dB, and 6.5 gives about 40 dB.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The mean of each 2 x 2 block (partial at odd edges), as a shrinking decode should give.
QImage HalfByBlocks(const QImage& full)
{
    const QImage from = full.convertToFormat(QImage::Format_RGB888);
    // Odd sizes round up, so the last column or row keeps a pixel of its own: 521 x 391 becomes
    // 261 x 196.
    QImage half((from.width() + 1) / 2, (from.height() + 1) / 2, QImage::Format_RGB888);
    for (int y = 0; y < half.height(); ++y) {
        for (int x = 0; x < half.width(); ++x) {
            int sum[3] = {0, 0, 0};
            int count = 0;
            // The bounds checks cut the block at the right and bottom edges, and count holds the
            // pixels really added: 4 inside, 2 on an odd edge, 1 in an odd corner.
            for (int dy = 0; dy < 2 && 2 * y + dy < from.height(); ++dy) {
                for (int dx = 0; dx < 2 && 2 * x + dx < from.width(); ++dx, ++count) {
                    const uchar* p = from.constScanLine(2 * y + dy) + 3 * (2 * x + dx);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c];
                }
            }
            uchar* to = half.scanLine(y) + 3 * x;
            for (int c = 0; c < 3; ++c)
                to[c] = uchar((sum[c] + count / 2) / count);
        }
    }
    return half;
}

// A picture with a transparent hole in its middle.
QImage PictureWithHole(int width, int height)
{
    // The format must carry alpha before the hole is drawn, or the transparent pixels would be
    // stored as opaque ones.
    QImage image = DetailedPicture(width, height).convertToFormat(QImage::Format_ARGB32);
    // The hole spans the middle half each way: for 640 x 480, rows 120 to 359 and columns 160 to
    // 479.
    for (int y = height / 4; y < height * 3 / 4; ++y) {
        for (int x = width / 4; x < width * 3 / 4; ++x)
            image.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    return image;
}

} // namespace

// Three of the tests go through Run and so cover the whole normaliser; the shrinking test calls
// DecodeHeif directly, since it needs the decoded image at its own size.
class HeifPhotoTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void photosLookLikeTheirSource_data();
    void photosLookLikeTheirSource();
    void ownTransformationAppliedOnce_data();
    void ownTransformationAppliedOnce();
    void damagedFilesAreDropped_data();
    void damagedFilesAreDropped();
    void shrunkDecodeMatchesFullDecode_data();
    void shrunkDecodeMatchesFullDecode();

private:
    NormaliseResult Run(const QString& source);
    QString Path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    // Holds the sources, references and working folders of all rows; QTemporaryDir removes it with
    // its contents when the test object goes.
    QTemporaryDir m_dir;
    // Set by init before each row. The damage test expects this folder to be empty afterwards, so
    // a test's sources belong in m_dir and not here.
    QString m_working;
};

void HeifPhotoTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void HeifPhotoTest::init()
{
    // The folder is named after the row's tag with spaces replaced, so "cut in half" works in
    // work-cut_in_half. Rows of different tests with the same tag share a folder, and mkpath
    // accepts one that exists.
    m_working = Path(S("work-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    QVERIFY(QDir().mkpath(m_working));
}

NormaliseResult HeifPhotoTest::Run(const QString& source)
{
    return NormaliseImage(source, m_working, 92);
}

void HeifPhotoTest::photosLookLikeTheirSource_data()
{
    QTest::addColumn<QString>("name");
    // A last argument ending in a colon is a format prefix, not an option: the test takes it off
    // the list and joins it to the output path, as in PNG48:/path/deep.heic.in.png.
    QTest::addColumn<QStringList>("convertArgs");   // ImageMagick, from our PNG to the encoder's input
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<QStringList>("encoderArgs");
    QTest::addColumn<QStringList>("referenceArgs");   // how a viewer shows the encoder's input
    const QStringList none;
    // The test body goes by some of these names: hole.heic selects the picture with a hole,
    // exif.heic gets an orientation tag, and a name starting with "deep" must be reported as deep
    // by the header. Renaming a file changes what its row checks.
    QTest::newRow("heic") << S("photo.heic") << none << S("heif-enc") << QStringList{S("-q"), S("90")} << none;
    // PNG48 holds 16 bits per channel, so the encoder is given samples deeper than the 8 bits it
    // would find in an ordinary PNG.
    QTest::newRow("heic 10 bit") << S("deep.heic") << QStringList{S("-depth"), S("16"), S("PNG48:")} << S("heif-enc")
                                 << QStringList{S("-q"), S("90"), S("-b"), S("10")} << none;
    // The reference is flattened on white, so the row expects the normaliser to put white behind
    // transparent pixels.
    QTest::newRow("heic with transparency") << S("hole.heic") << QStringList{S("PNG32:")} << S("heif-enc")
                                            << QStringList{S("-q"), S("90")}
                                            << QStringList{S("-background"), S("white"), S("-flatten")};
    QTest::newRow("heic Exif orientation is not its own") << S("exif.heic") << QStringList{S("-quality"), S("95"), S("JPG:")}
                                                          << S("heif-enc") << QStringList{S("-q"), S("90")} << none;
    // The values 12/13/6 are the colour primaries of Display P3, the sRGB transfer curve and the
    // BT.601 matrix. "p3" in the last column is no ImageMagick argument but a mark that the test
    // looks for.
    QTest::newRow("avif Display P3 by nclx") << S("p3.avif") << none << S("avifenc")
                                             << QStringList{S("-d"), S("8"), S("--cicp"), S("12/13/6")}
                                             << QStringList{S("p3")};
    QTest::newRow("avif 8 bit") << S("photo.avif") << none << S("avifenc") << QStringList{S("-d"), S("8")} << none;
    QTest::newRow("avif 12 bit") << S("deep.avif") << QStringList{S("-depth"), S("16"), S("PNG48:")} << S("avifenc")
                                 << QStringList{S("-d"), S("12")} << none;
}

// Makes the encoder's input, encodes it, builds the reference from that same input, and only then
// normalises the photo. Taking the reference from the encoder's input keeps losses of the
// preparation, such as JPEG compression, out of the comparison.
void HeifPhotoTest::photosLookLikeTheirSource()
{
    QFETCH(QString, name);
    QFETCH(QStringList, convertArgs);
    QFETCH(QString, encoder);
    QFETCH(QStringList, encoderArgs);
    QFETCH(QStringList, referenceArgs);
    if (QStandardPaths::findExecutable(encoder).isEmpty())
        QSKIP(qPrintable(encoder + S(" is missing (Debian packages libheif-examples, libavif-bin)")));

    const QImage picture = name == S("hole.heic") ? PictureWithHole(640, 480) : DetailedPicture(640, 480);
    const QString png = Path(name + S(".src.png"));
    QVERIFY(picture.save(png));
    QString input = Path(name + (convertArgs.contains(S("JPG:")) ? S(".in.jpg") : S(".in.png")));
    QStringList args = convertArgs;
    QString target = input;
    if (!args.isEmpty() && args.last().endsWith(u':'))
        target = args.takeLast() + input;
    bool ok = false;
    RunTool(S("convert"), QStringList{png} + args + QStringList{target}, &ok);
    QVERIFY(ok);
    if (name == S("exif.heic")) {
        // The tag asks for a quarter turn, but the reference below is read without -auto-orient
        // and stays 1024 x 768. A normaliser that obeyed the tag would deliver 768 x 1024 and fail
        // the size check.
        RunTool(S("exiftool"), {S("-q"), S("-overwrite_original"), S("-Orientation#=6"), input}, &ok);
        QVERIFY(ok);
    }
    const QString source = Path(name);
    // heif-enc wants -o before the output and avifenc takes the bare path, so for avifenc an empty
    // string stands in that place. The filter keeps strings with at least one character and so
    // removes it; it binds to the list in braces only, not to encoderArgs.
    RunTool(encoder, encoderArgs + QStringList{input, (encoder == S("heif-enc") ? S("-o") : QString()), source}
                         .filter(QRegularExpression(S("."))), &ok);
    QVERIFY2(ok && QFile::exists(source), qPrintable(encoder));

    // The reference: ImageMagick's reading of the encoder's input at the same size; the Display
    // P3 case: the same numbers taken as Display P3, in sRGB.
    const QString reference = Path(name + S(".ref.png"));
    QStringList reading{input};
    if (referenceArgs == QStringList{S("p3")}) {
        // setColorSpace only relabels the numbers, and convertedToColorSpace then computes their
        // sRGB values. That is what a viewer does with the file's colour declaration; ignoring the
        // declaration would give duller colours than this reference.
        QImage p3 = picture.convertToFormat(QImage::Format_RGB32);
        p3.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        QVERIFY(p3.convertedToColorSpace(QColorSpace(QColorSpace::SRgb)).save(Path(S("p3.srgb.png"))));
        reading = {Path(S("p3.srgb.png"))};
    } else {
        reading += referenceArgs;
    }
    // The exclamation mark forces the exact size. Here 640 x 480 grows by 1.6 both ways, so the
    // shape is kept.
    RunTool(S("convert"), reading + QStringList{S("-resize"), S("1024x768!"), S("-type"), S("TrueColor"), reference}, &ok);
    QVERIFY(ok);

    TestMessageSink sink;
    const NormaliseResult r = Run(source);
    QCOMPARE(int(r.outcome), int(NormaliseOutcome::Done));
    QVERIFY(r.messages.isEmpty());
    // Deeper samples take more memory to decode: the header says so, for the budget's estimate.
    QCOMPARE(ReadImageHeader(ReadBytes(source)).deep, name.startsWith(S("deep")));
    QCOMPARE(QSize(r.width, r.height), QSize(1024, 768));
    const double psnr = Psnr(ReadRgbImage(r.path), ReadRgbImage(reference));
    // The limit leaves room for two lossy encodings and for different scaling filters, while a
    // turned picture or wrong colours should fall below it.
    QVERIFY2(psnr >= 28, qPrintable(S("PSNR %1 dB").arg(psnr)));
}

void HeifPhotoTest::ownTransformationAppliedOnce_data()
{
    QTest::addColumn<int>("orientation");
    for (int o = 1; o <= 8; ++o)
        QTest::newRow(qPrintable(S("orientation %1").arg(o))) << o;
}

// Corner colours are compared instead of PSNR because they tell the eight orientations apart: each
// puts the four differently coloured corners in another order. Applying the transformation twice,
// or not at all, changes that order for a quarter turn.
void HeifPhotoTest::ownTransformationAppliedOnce()
{
    QFETCH(int, orientation);
    const QImage picture = QuadrantPicture(400, 300);
    const QString source = Path(S("turned%1.heic").arg(orientation));
    if (!WriteTransformedHeic(source, picture, orientation))
        QSKIP("libheif has no HEVC encoder here");
    // The reference: a JPEG of the same picture with that Exif orientation, as ImageMagick turns it.
    const QString jpeg = Path(S("turned%1.jpg").arg(orientation));
    QVERIFY(WriteBytes(jpeg, EncodeJpeg(picture, 95)));
    bool ok = false;
    RunTool(S("exiftool"), {S("-q"), S("-overwrite_original"), S("-Orientation#=%1").arg(orientation), jpeg}, &ok);
    QVERIFY(ok);
    const QString reference = Path(S("turned%1.ref.png").arg(orientation));
    RunTool(S("convert"), {jpeg, S("-auto-orient"), reference}, &ok);
    QVERIFY(ok);

    TestMessageSink sink;
    const NormaliseResult r = Run(source);
    QCOMPARE(int(r.outcome), int(NormaliseOutcome::Done));
    // Orientations 5 to 8 include a quarter turn and swap the sides: 400 x 300 scales by 2.56 to
    // 1024 x 768, or to 768 x 1024 when turned.
    QCOMPARE(QSize(r.width, r.height), orientation >= 5 ? QSize(768, 1024) : QSize(1024, 768));
    const QImage viewer = ReadRgbImage(reference);
    // The reference must be readable first, otherwise two unreadable results could compare equal.
    QVERIFY(!Corners(viewer).contains(u'?'));
    QCOMPARE(Corners(ReadRgbImage(r.path)), Corners(viewer));
}

void HeifPhotoTest::damagedFilesAreDropped_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("cut in half") << S("cut");
    QTest::newRow("claims 40000 x 40000") << S("huge");
    QTest::newRow("pixels overwritten") << S("scrambled");
}

// Starts from an intact file with orientation 1 and damages its bytes, so the damage is the only
// reason for the file to be dropped. The result must be exactly one message and a working folder
// without leftovers, hidden files included.
void HeifPhotoTest::damagedFilesAreDropped()
{
    QFETCH(QString, damage);
    const QString source = Path(damage + S(".heic"));
    if (!WriteTransformedHeic(source, DetailedPicture(640, 480), 1))
        QSKIP("libheif has no HEVC encoder here");
    QByteArray bytes = ReadBytes(source);
    if (damage == S("cut")) {
        bytes = bytes.left(bytes.size() / 2);
    } else if (damage == S("huge")) {
        const qsizetype ispe = bytes.indexOf("ispe");
        QVERIFY(ispe > 0);
        // Eight bytes on from the name lie past the four letters and the four bytes of version and
        // flags, at the width and height. Both become 0x9C40 = 40000. The length stays the same,
        // so offsets elsewhere in the file still hold.
        bytes.replace(ispe + 8, 8, FromHex("00009C40 00009C40"));
    } else {
        const qsizetype mdat = bytes.indexOf("mdat");
        QVERIFY(mdat > 0);
        // The box name and the four bytes after it are kept, and the container stays readable
        // while the coded picture is not. Values wrap to one byte: i = 40 gives 280, stored as 24.
        for (qsizetype i = mdat + 8; i < bytes.size(); ++i)
            bytes[i] = char(i * 7);
    }
    QVERIFY(WriteBytes(source, bytes));
    TestMessageSink sink;
    const NormaliseResult r = Run(source);
    QCOMPARE(int(r.outcome), int(NormaliseOutcome::Dropped));
    QCOMPARE(r.messages.size(), 1);
    QCOMPARE(r.messages.at(0).number, 169);
    QCOMPARE(QDir(m_working).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A photo larger than twice the box is averaged in its luma and chroma planes before it becomes
// RGB (where the library gives the planes as coded): the result must match the library's own
// full-size conversion averaged (a wrong matrix or range shows as a colour cast of a few dB).
void HeifPhotoTest::shrunkDecodeMatchesFullDecode_data()
{
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<QStringList>("encoderArgs");
    QTest::addColumn<QSize>("size");
    // False where the decoder is expected to return the full size in spite of the smaller box; the
    // result is then compared with the full decode directly.
    QTest::addColumn<bool>("shrunk");
    // Just over twice the 256 x 192 box used below (512 x 384), so the half, 260 x 196, still
    // covers it.
    const QSize even(520, 392);
    QTest::newRow("heic") << S("heif-enc") << QStringList{S("-q"), S("90")} << even << true;
    QTest::newRow("heic 10 bit, odd size") << S("heif-enc") << QStringList{S("-q"), S("90"), S("-b"), S("10")}
                                           << QSize(521, 391) << true;
    QTest::newRow("avif 10 bit 4:4:4") << S("avifenc") << QStringList{S("-d"), S("10"), S("-y"), S("444")} << even << true;
    QTest::newRow("avif Display P3") << S("avifenc") << QStringList{S("-d"), S("8"), S("--cicp"), S("12/13/6")} << even << true;
    QTest::newRow("avif BT.709 limited range")
        << S("avifenc") << QStringList{S("-d"), S("8"), S("-y"), S("420"), S("--cicp"), S("1/13/1"), S("-r"), S("limited")}
        << even << false;
}

// Decodes the same bytes in full and into a box, and averages the full picture here for
// comparison. The last check uses a box one pixel too wide: for a width of 520 it is 261 against a
// half of 260. For 521 it is 261 as well, equal to the rounded-up half, but twice that is 522,
// more than the picture has, so the full size is still expected.
void HeifPhotoTest::shrunkDecodeMatchesFullDecode()
{
    QFETCH(QString, encoder);
    QFETCH(QStringList, encoderArgs);
    QFETCH(QSize, size);
    QFETCH(bool, shrunk);
    if (QStandardPaths::findExecutable(encoder).isEmpty())
        QSKIP(qPrintable(encoder + S(" is missing (Debian packages libheif-examples, libavif-bin)")));
    const QString png = Path(S("large.png"));
    const QString deep = Path(S("large48.png"));
    QVERIFY(DetailedPicture(size.width(), size.height()).save(png));
    // Matches a whole argument equal to "10", which is the bit depth in these rows. An 8-bit row
    // with a separate argument of 10, such as a quality, would be taken for a deep one.
    const bool tenBits = encoderArgs.contains(S("10"));
    if (tenBits) {
        bool made = false;
        RunTool(S("convert"), {png, S("-depth"), S("16"), S("PNG48:") + deep}, &made);
        QVERIFY(made);
    }
    const QString source = Path(S("large.") + (encoder == S("avifenc") ? S("avif") : S("heic")));
    // Rows with the same encoder write the same file name. Without the removal, a file left by an
    // earlier row could pass the existence check below.
    QFile::remove(source);
    bool ok = false;
    RunTool(encoder, encoderArgs + QStringList{tenBits ? deep : png, (encoder == S("heif-enc") ? S("-o") : QString()), source}
                         .filter(QRegularExpression(S("."))), &ok);
    QVERIFY2(ok && QFile::exists(source), qPrintable(encoder));
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    const QImage full = DecodeHeif(bytes);
    QCOMPARE(full.size(), size);
    const QImage decoded = DecodeHeif(bytes, QSize(256, 192));
    const QSize half((size.width() + 1) / 2, (size.height() + 1) / 2);
    QCOMPARE(decoded.size(), shrunk ? half : size);
    // Both sides come from the same coded file, so encoding losses cancel out and the limit can be
    // far stricter than the 28 dB used against an outside reference.
    const double psnr = Psnr(decoded, shrunk ? HalfByBlocks(full) : full);
    QVERIFY2(psnr >= 40, qPrintable(S("PSNR %1 dB").arg(psnr)));
    // Never below the box: a box the half would not cover gets the full size.
    QCOMPARE(DecodeHeif(bytes, QSize(size.width() / 2 + 1, 10)).size(), size);
}

// The Q_OBJECT class is defined in a .cpp, so moc's output has to be included after it; without it
// the class has no meta-object to link with.
KV_TEST_MAIN(HeifPhotoTest, QCoreApplication)
#include "HeifPhotoTest.moc"
