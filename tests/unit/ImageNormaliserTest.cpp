/*
 * Runs NormaliseImage on prepared picture files and judges the outcome, the messages and the
 * pixels of the JPEG it leaves. Sources are written byte by byte, made by the project's encoder,
 * or produced by ImageMagick and exiftool; expected colours and turns come largely from other
 * software reading the same picture. Sources share one folder for the whole run, while the working
 * folder is emptied before each test row, since many tests compare exactly what is left in it. The
 * temporary folder set up at the start must therefore exist before a row can run.
 */
#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "TestProfiles.h"
#include "imaging/ImageNormaliser.h"
#include "imaging/JpegEncoder.h"
#include "imaging/TempName.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace ImageTestTools;

namespace {

QString Tool(const char* name)
{
    return QString::fromLatin1(name);
}

QStringList Args(std::initializer_list<QString> args)
{
    return QStringList(args);
}

// Reduces the messages to their numbers in order, so one comparison with a list checks which
// messages came, how many, and that no extra one slipped in.
QList<int> Numbers(const JobMessages& messages)
{
    QList<int> numbers;
    for (const JobMessage& m : messages)
        numbers.append(m.number);
    return numbers;
}

// Returns the pixels as they are stored: with the automatic transform off, an orientation tag left
// in a file cannot turn the picture and hide a missing turn. A file that cannot be read gives a
// null image.
QImage ReadImage(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return reader.read();
}

// A little-endian 24-bit BMP written by hand, rows top first (negative height) when topDown.
QByteArray Bmp24(const QImage& source, bool topDown)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const int w = image.width();
    const int h = image.height();
    // BMP rows are padded to a multiple of four bytes. For a width of 5 the pixels take 15 bytes
    // and (15 + 3) & ~3 gives 16, so one zero byte follows them; for a width of 64 the 192 bytes
    // need none.
    const int stride = (w * 3 + 3) & ~3;
    QByteArray d;
    const auto u16 = [&](quint32 v) { d.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    const auto u32 = [&](quint32 v) { u16(v & 0xFFFF); u16(v >> 16); };
    d.append("BM");
    // The pixel data starts at byte 54, after the 14-byte file header and the 40-byte info header.
    // Both the file size and the start offset count from there, so adding a header field means
    // changing each 54.
    u32(quint32(54 + stride * h)); u32(0); u32(54);
    // A negative height is how BMP marks rows stored top first. The cast to quint32 keeps its
    // two's complement bits, which u32 then writes low byte first.
    u32(40); u32(quint32(w)); u32(quint32(topDown ? -h : h)); u16(1); u16(24); u32(0);
    u32(quint32(stride * h)); u32(2835); u32(2835); u32(0); u32(0);
    for (int i = 0; i < h; ++i) {
        // Without topDown the bottom row goes first: with h = 480, i = 0 takes row 479. This must
        // agree with the sign of the height in the header, or the picture comes out upside down.
        const int y = topDown ? i : h - 1 - i;
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < w; ++x)
            d.append(char(line[3 * x + 2])).append(char(line[3 * x + 1])).append(char(line[3 * x]));
        d.append(QByteArray(stride - w * 3, '\0'));
    }
    return d;
}

// A hand-made APP1 Exif segment (big-endian TIFF) holding only an Orientation entry.
QByteArray ExifApp1(int orientation)
{
    // Byte order mark, 42, and IFD0 at offset 8; then one entry: tag 0112, type 3 (SHORT), count
    // 1. Its value follows in the next append.
    QByteArray tiff = FromHex("4D4D 002A 00000008 0001 0112 0003 00000001");
    // A SHORT sits at the front of the entry's four-byte value field, so in big-endian order
    // orientation 6 becomes 00 06 00 00. The four zero bytes after it say that no further IFD
    // follows.
    tiff.append(char(0)).append(char(orientation)).append(QByteArray(2, '\0'));
    tiff.append(QByteArray(4, '\0'));
    // The length is given because the text holds zero bytes; without it QByteArray would stop at
    // the first and lose both of them.
    QByteArray segment = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1 = FromHex("FFE1");
    // A JPEG segment length counts its own two bytes but not the marker. Here the TIFF part is 26
    // bytes and the segment 32, so the length written is 34 (00 22) and the whole APP1 takes 36
    // bytes.
    app1.append(char((segment.size() + 2) >> 8)).append(char((segment.size() + 2) & 0xFF));
    return app1 + segment;
}

} // namespace

// Qt Test calls initTestCase once, then init before each test function and again for each row of
// its _data function. The private helpers make a source, run the normaliser and list what it left
// behind; they report failure through an empty path, which a test has to check.
class ImageNormaliserTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void orientationsAsViewersShowThem_data();
    void orientationsAsViewersShowThem();
    void cameraPhotoIsScaledThenTurned();
    void sourceFormatsKeepTheirColours_data();
    void sourceFormatsKeepTheirColours();
    void colourProfileIsApplied();
    void exifFoundBeyondTheFirst64KiB();
    void exifWithoutOrientationKeepsPixels();
    void damagedMetadataIsIgnored_data();
    void damagedMetadataIsIgnored();
    void printingProfileIsApplied_data();
    void printingProfileIsApplied();
    void hostileFilesAreDropped_data();
    void hostileFilesAreDropped();
    void inputFaultsDropOnlyThatPhoto_data();
    void inputFaultsDropOnlyThatPhoto();
    void stopsWhenItsOwnFolderFails();
    void thinStripIsNotAFailure();
    void workingNamesStayClaimed();

private:
    QString Write(const QString& name, const QByteArray& data);
    QString Make(const QString& name, const QStringList& convertArgs, const QImage& picture);
    NormaliseResult Run(const QString& source);
    QStringList WorkingFiles() const;

    // Removed with its contents when the test object is destroyed, so files left in either folder
    // below need no clean-up of their own.
    QTemporaryDir m_dir;
    // Kept for the whole run and never cleared: a later row that uses the same file name
    // overwrites the earlier file.
    QString m_sources;
    QString m_working;
};

void ImageNormaliserTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_sources = m_dir.filePath(QStringLiteral("sources"));
    QVERIFY(QDir().mkpath(m_sources));
}

// Gives the row an empty working folder named after its tag. Spaces and slashes become
// underscores, so "bmp OS/2" gives work-bmp_OS_2 and not a nested folder. Tests without rows have
// no tag and share the folder "work-", which is why whatever an earlier test left is removed
// first.
void ImageNormaliserTest::init()
{
    m_working = m_dir.filePath(QStringLiteral("work-") + QString::fromLatin1(QTest::currentDataTag())
                                   .replace(u' ', u'_').replace(u'/', u'_'));
    QDir(m_working).removeRecursively();
    QVERIFY(QDir().mkpath(m_working));
}

QString ImageNormaliserTest::Write(const QString& name, const QByteArray& data)
{
    const QString path = QDir(m_sources).filePath(name);
    return WriteBytes(path, data) ? path : QString();
}

// A test file made by ImageMagick from a picture of ours.
QString ImageNormaliserTest::Make(const QString& name, const QStringList& convertArgs,
                                  const QImage& picture)
{
    const QString png = QDir(m_sources).filePath(name + QStringLiteral(".src.png"));
    if (!picture.save(png))
        return {};
    const QString out = QDir(m_sources).filePath(name);
    // A trailing "BMP3:" style argument names the output's coder.
    QStringList args = convertArgs;
    QString target = out;
    // ImageMagick takes the coder as a prefix of the output name, so {"-type", "Palette", "BMP3:"}
    // leaves two arguments and a target of "BMP3:" followed by the path. Without a prefix the
    // extension picks the format.
    if (!args.isEmpty() && args.last().endsWith(u':'))
        target = args.takeLast() + out;
    bool ok = false;
    RunTool(Tool("convert"), QStringList{png} + args + QStringList{target}, &ok);
    return ok ? out : QString();
}

NormaliseResult ImageNormaliserTest::Run(const QString& source)
{
    return NormaliseImage(source, m_working, 92);
}

// Hidden files are included so that a leftover whose name starts with a dot still counts. A folder
// that does not exist gives an empty list, so an empty result alone does not prove that the folder
// is there.
QStringList ImageNormaliserTest::WorkingFiles() const
{
    return QDir(m_working).entryList(QDir::Files | QDir::Hidden);
}

void ImageNormaliserTest::orientationsAsViewersShowThem_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("orientation");
    // JPEG's Exif orientation; a TIFF's own tag, a PNG eXIf chunk and a WebP EXIF chunk, as
    // exiftool writes them.
    for (const char* extension : {"jpg", "tif", "png", "webp"}) {
        for (int o = 1; o <= 8; ++o)
            QTest::newRow(qPrintable(QStringLiteral("%1 orientation %2").arg(QLatin1String(extension)).arg(o)))
                << QString::fromLatin1(extension) << o;
    }
}

// Puts the same orientation into a JPEG and into the format under test, lets ImageMagick turn the
// JPEG as the reference, and compares the corner colours of that reference with the normaliser's
// output.
void ImageNormaliserTest::orientationsAsViewersShowThem()
{
    QFETCH(QString, extension);
    QFETCH(int, orientation);
    // Made for the other formats too, because the reference is built from it. In the jpg rows both
    // names mean the same file and the loop below tags it twice, which sets the same value again
    // and changes nothing.
    const QString jpeg = Write(QStringLiteral("o%1.jpg").arg(orientation), EncodeJpeg(QuadrantPicture(400, 300), 95));
    const QString name = QStringLiteral("o%1.%2").arg(orientation).arg(extension);
    const QString source = extension == QLatin1String("jpg")
        ? jpeg
        : Make(name, {QStringLiteral("-quality"), QStringLiteral("95")}, QuadrantPicture(400, 300));
    QVERIFY(!source.isEmpty());
    bool ok = false;
    for (const QString& file : {jpeg, source}) {
        // The # makes exiftool take the number itself and not the printed text of the orientation.
        // With -overwrite_original it leaves no backup copy beside the source.
        RunTool(Tool("exiftool"), Args({QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                        QStringLiteral("-Orientation#=%1").arg(orientation), file}), &ok);
        QVERIFY(ok);
    }
    // Read after exiftool has changed the file, so the comparison at the end sees only what the
    // normaliser did to it.
    const QByteArray before = ReadBytes(source);
    // ImageMagick turns a JPEG (and a TIFF) by its tag, not a PNG or WebP: the JPEG's turn is
    // the reference for them all.
    const QString reference = QDir(m_sources).filePath(name + QStringLiteral(".ref.png"));
    RunTool(Tool("convert"), Args({jpeg, QStringLiteral("-auto-orient"), reference}), &ok);
    QVERIFY(ok);

    TestMessageSink sink;
    const NormaliseResult r = Run(source);
    QCOMPARE(int(r.outcome), int(NormaliseOutcome::Done));
    QVERIFY(sink.numbers().isEmpty());
    QVERIFY(r.messages.isEmpty());
    // Orientations 5 to 8 include a quarter turn and so swap the sides. The 400 x 300 picture is
    // enlarged by 2.56 to 1024 x 768, and comes out as 768 x 1024 once turned.
    const bool turned = orientation >= 5;
    QCOMPARE(QSize(r.width, r.height), turned ? QSize(768, 1024) : QSize(1024, 768));
    const QImage ours = ReadImage(r.path);
    QCOMPARE(ours.size(), QSize(r.width, r.height));
    const QImage viewer = ReadImage(reference);
    // The reference has to be usable before it serves as the yardstick. Otherwise a reference and
    // an output that both gave no proper colours could agree and the row would pass.
    QCOMPARE(Corners(viewer).size(), 4);
    QVERIFY(!Corners(viewer).contains(u'?'));
    QCOMPARE(Corners(ours), Corners(viewer));
    // Ties the comparison to a fixed answer: for the untouched orientation the corners must be the
    // letters of the picture as drawn, so a mistake common to both readers would show here.
    if (orientation == 1)
        QCOMPARE(Corners(ours), QStringLiteral("rgyb"));
    QCOMPARE(ReadBytes(source), before);   // the user's file is only read
    // Exactly one file may be left, the result itself; a claim file or an intermediate picture
    // still lying there fails the row.
    QCOMPARE(WorkingFiles(), QStringList{QFileInfo(r.path).fileName()});
}

// The size shows the order of the two steps. Scaling 4000 x 3000 into 1024 x 768 and then turning
// gives 768 x 1024; turning first and fitting 3000 x 4000 into the same box would give only 576 x
// 768.
void ImageNormaliserTest::cameraPhotoIsScaledThenTurned()
{
    const QString source = Write(QStringLiteral("camera.jpg"), EncodeJpeg(DetailedPicture(4000, 3000), 90));
    bool ok = false;
    RunTool(Tool("exiftool"), Args({QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                    QStringLiteral("-Orientation#=6"), QStringLiteral("-Make=Camera"),
                                    source}), &ok);
    QVERIFY(ok);
    TestMessageSink sink;
    const NormaliseResult r = Run(source);
    QCOMPARE(int(r.outcome), int(NormaliseOutcome::Done));
    QCOMPARE(QSize(r.width, r.height), QSize(768, 1024));
    // With -s3 exiftool prints bare values, one to a line, and with -n the orientation as a
    // number. The orientation must now read 1, because the pixels are already turned and a viewer
    // obeying a leftover 6 would turn them again. The source was given a Make of its own to show
    // that it is not carried over.
    const QString tags = QString::fromUtf8(RunTool(Tool("exiftool"),
        Args({QStringLiteral("-s3"), QStringLiteral("-n"), QStringLiteral("-ExifImageWidth"),
              QStringLiteral("-ExifImageHeight"), QStringLiteral("-Orientation"), QStringLiteral("-Make"),
              r.path}), &ok));
    QVERIFY(ok);
    QCOMPARE(tags, QStringLiteral("768\n1024\n1\nTAVRO COMPUTER CO.,LTD.\n"));
    // A second decoder has to agree on the result. P6 is the header of a colour picture, so a
    // greyscale JPEG, which djpeg writes as P5, would fail here as well as a wrong size.
    const QByteArray pixels = RunTool(Tool("djpeg"), Args({QStringLiteral("-pnm"), r.path}), &ok);
    QVERIFY(ok);
    QVERIFY(pixels.startsWith("P6\n768 1024\n"));
}

// Each row names the file and the convert arguments that produce it. For palette BMPs the number
// of colours decides the depth ImageMagick writes: the four-colour picture fits into 4 bits, while
// 200 colours need 8. That is why the 1 and 4 bit rows use the quadrant picture.
void ImageNormaliserTest::sourceFormatsKeepTheirColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("convertArgs");
    QTest::addColumn<bool>("detailed");   // else the four-colour quadrant picture
    const auto s = [](const char* a) { return QString::fromLatin1(a); };
    QTest::newRow("bmp 1 bit") << s("b1.bmp") << QStringList{s("+dither"), s("-monochrome"), s("BMP3:")} << false;
    QTest::newRow("bmp 4 bit") << s("b4.bmp") << QStringList{s("-type"), s("Palette"), s("BMP3:")} << false;
    QTest::newRow("bmp 8 bit") << s("b8.bmp")
                               << QStringList{s("+dither"), s("-colors"), s("200"), s("-type"), s("Palette"), s("-compress"), s("None"), s("BMP3:")} << true;
    QTest::newRow("bmp 8 bit RLE") << s("b8rle.bmp")
        << QStringList{s("+dither"), s("-colors"), s("200"), s("-type"), s("Palette"), s("-compress"), s("RLE"), s("BMP3:")} << true;
    QTest::newRow("bmp 16 bit") << s("b16.bmp") << QStringList{s("-define"), s("bmp:subtype=RGB565"), s("BMP:")} << true;
    QTest::newRow("bmp 24 bit") << s("b24.bmp") << QStringList{s("-type"), s("TrueColor"), s("BMP3:")} << true;
    QTest::newRow("bmp 32 bit") << s("b32.bmp") << QStringList{s("-alpha"), s("on"), s("-type"), s("TrueColorAlpha"), s("BMP:")} << true;
    QTest::newRow("bmp OS/2") << s("bos2.bmp") << QStringList{s("-type"), s("TrueColor"), s("BMP2:")} << true;
    // Has no arguments because convert is not used: the test recognises the name and writes the
    // file with Bmp24.
    QTest::newRow("bmp top-down") << s("topdown.bmp") << QStringList() << true;
    QTest::newRow("jpeg grey") << s("grey.jpg") << QStringList{s("-colorspace"), s("Gray"), s("-quality"), s("95")} << true;
    QTest::newRow("jpeg CMYK") << s("cmyk.jpg") << QStringList{s("-colorspace"), s("CMYK"), s("-quality"), s("95")} << true;
    QTest::newRow("jpeg progressive") << s("progressive.jpg") << QStringList{s("-interlace"), s("JPEG"), s("-quality"), s("95")} << true;
    QTest::newRow("jpeg 4:4:4 large") << s("large.jpg") << QStringList{s("-sampling-factor"), s("1x1"), s("-quality"), s("95")} << true;
    QTest::newRow("png 16 bit") << s("deep.png") << QStringList{s("-depth"), s("16"), s("PNG48:")} << true;
    QTest::newRow("tiff 16 bit") << s("deep.tif") << QStringList{s("-depth"), s("16")} << true;
    QTest::newRow("tiff CMYK") << s("cmyk.tif") << QStringList{s("-colorspace"), s("CMYK")} << true;
    // The bracketed arguments add a black second picture, which becomes the second page. Reading
    // that page in place of the first would give a black result, far from the reference.
    QTest::newRow("tiff of two pages") << s("pages.tif") << QStringList{s("("), s("-size"), s("640x480"), s("xc:black"), s(")")} << true;
}

void ImageNormaliserTest::sourceFormatsKeepTheirColours()
{
    QFETCH(QString, name);
    QFETCH(QStringList, convertArgs);
    QFETCH(bool, detailed);
    // 640 x 480 is enlarged by 1.6 to 1024 x 768. The large JPEG has another shape: 3000 x 2000
    // reduced to a width of 1024 gives a height of 682.67, expected as 683.
    const QSize size = name == QLatin1String("large.jpg") ? QSize(3000, 2000) : QSize(640, 480);
    const QImage picture = detailed ? DetailedPicture(size.width(), size.height())
                                    : QuadrantPicture(size.width(), size.height());
    const QString source = name == QLatin1String("topdown.bmp") ? Write(name, Bmp24(picture, true))
                                                                : Make(name, convertArgs, picture);
    QVERIFY(!source.isEmpty());
    const QSize fitted = name == QLatin1String("large.jpg") ? QSize(1024, 683) : QSize(1024, 768);
    // The reference: ImageMagick's own reading of the same file, resized the same way.
    const QString reference = QDir(m_sources).filePath(name + QStringLiteral(".ref.png"));
    bool ok = false;
    // Its first page, as ours.
    RunTool(Tool("convert"), Args({source + QStringLiteral("[0]"), QStringLiteral("-colorspace"), QStringLiteral("sRGB"),
                                   QStringLiteral("-resize"),
                                   QStringLiteral("%1x%2!").arg(fitted.width()).arg(fitted.height()),
                                   QStringLiteral("-type"), QStringLiteral("TrueColor"), reference}), &ok);
    QVERIFY(ok);

    TestMessageSink sink;
    const NormaliseResult r = Run(source);
    QCOMPARE(int(r.outcome), int(NormaliseOutcome::Done));
    QVERIFY(r.path.endsWith(QLatin1String(".jpg")));
    QCOMPARE(QSize(r.width, r.height), fitted);
    const QImage ours = ReadImage(r.path);
    const QImage theirs = ReadImage(reference);
    const double difference = MeanDifference(ours, theirs);
    // Some difference has to be allowed, because our result has been through lossy JPEG
    // compression and the PNG reference has not.
    QVERIFY2(difference < 4.0, qPrintable(QStringLiteral("mean difference %1").arg(difference)));
    QCOMPARE(WorkingFiles(), QStringList{QFileInfo(r.path).fileName()});   // no .bmp left
}

void ImageNormaliserTest::colourProfileIsApplied()
{
    QImage picture = QuadrantPicture(320, 240).convertToFormat(QImage::Format_RGB32);
    const QString icc = QDir(m_sources).filePath(QStringLiteral("adobe.icc"));
    QVERIFY(WriteBytes(icc, QColorSpace(QColorSpace::AdobeRgb).iccProfile()));
    // The same numbers, labelled Adobe RGB: viewers show other colours than for plain numbers.
    const QString source = Make(QStringLiteral("profiled.jpg"),
                                {QStringLiteral("-profile"), icc, QStringLiteral("-quality"), QStringLiteral("98")},
                                picture);
    QVERIFY(!source.isEmpty());
    // Done only after Make has saved the picture, so this label does not end up in the PNG.
    // setColorSpace changes no pixel; the conversion on the next line is what gives the colours to
    // expect.
    picture.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    const QImage expected = picture.convertedToColorSpace(QColorSpace(QColorSpace::SRgb));
    TestMessageSink sink;
    const NormaliseResult r = Run(source);
    QCOMPARE(int(r.outcome), int(NormaliseOutcome::Done));
    const QImage ours = ReadImage(r.path);
    // The output is 3.2 times the size of the 320 x 240 source, so (200, 150) comes from about
    // (62, 47). Both sample points lie well inside the top left quadrant, away from the blurred
    // borders, so they need not match exactly.
    const QColor got = ours.pixelColor(200, 150);
    const QColor want = expected.pixelColor(60, 45);
    QVERIFY2(std::abs(got.red() - want.red()) < 8 && std::abs(got.green() - want.green()) < 8
                 && std::abs(got.blue() - want.blue()) < 8,
             qPrintable(got.name() + QStringLiteral(" vs ") + want.name()));
    // Guards against a pass without any conversion: at least one of red and green must have moved
    // by more than 8 from 220 and 30.
    QVERIFY(std::abs(got.red() - 220) > 8 || std::abs(got.green() - 30) > 8);
}

void ImageNormaliserTest::exifFoundBeyondTheFirst64KiB()
{
    const QByteArray jpeg = EncodeJpeg(QuadrantPicture(400, 300), 95);
    // SOI, a large APP2 and an APP13-free APP3, then the Exif APP1 past byte 65535.
    QByteArray file = FromHex("FFD8 FFE2 FFFF") + QByteArray(0xFFFD, '\x42');
    file += FromHex("FFE3 0102") + QByteArray(0x0100, '\x43');
    file += ExifApp1(6);
    QVERIFY(file.size() > 65536);
    file += jpeg.mid(20);   // from our encoder's tables on (after its 18-byte APP0)
    QVERIFY(file.mid(file.indexOf(FromHex("FFDB")), 2) == FromHex("FFDB"));
    const QString source = Write(QStringLiteral("far-exif.jpg"), file);
    TestMessageSink sink;
    const NormaliseResult r = Run(source);
    QCOMPARE(int(r.outcome), int(NormaliseOutcome::Done));
    QCOMPARE(QSize(r.width, r.height), QSize(768, 1024));
    // Orientation 6 is a quarter turn clockwise, which moves each corner colour on by one place:
    // "rgyb" becomes "brgy".
    QCOMPARE(Corners(ReadImage(r.path)), QStringLiteral("brgy"));
}

void ImageNormaliserTest::exifWithoutOrientationKeepsPixels()
{
    const QString source = Write(QStringLiteral("no-orientation.jpg"), EncodeJpeg(QuadrantPicture(400, 300), 95));
    bool ok = false;
    RunTool(Tool("exiftool"), Args({QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                    QStringLiteral("-Make=Camera"), source}), &ok);
    QVERIFY(ok);
    // Makes sure the case is the intended one: an Exif block is present and merely lacks the
    // orientation. Without this check the test would also pass on a file with no Exif at all.
    QVERIFY(ReadBytes(source).indexOf("Exif") > 0);
    TestMessageSink sink;
    const NormaliseResult r = Run(source);
    QCOMPARE(int(r.outcome), int(NormaliseOutcome::Done));
    QCOMPARE(Corners(ReadImage(r.path)), QStringLiteral("rgyb"));
}

// The segment lengths are correct in themselves; the damage lies in what they hold or in what
// stands between them. In the first row 2 + 6 + 8 bytes match the length 0010, but the IFD offset
// points far outside. In the second the TIFF header is one byte short of its eight. Rows expecting
// "brgy" show that a valid orientation is still found past such obstacles.
void ImageNormaliserTest::damagedMetadataIsIgnored_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("corners");
    const QByteArray jpeg = EncodeJpeg(QuadrantPicture(400, 300), 95);
    const QByteArray afterApp0 = jpeg.mid(20);   // our encoder writes an 18-byte APP0 first
    // XMP uses the same FFE1 marker as Exif and differs only in its opening text, so a reader that
    // stops at the first APP1 would miss the orientation behind it. The length 0020 covers 2 + 29
    // + 1 bytes.
    const QByteArray xmp = FromHex("FFE1 0020") + QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + QByteArray(1, ' ');
    const QString upright = QStringLiteral("rgyb");
    QTest::newRow("Exif IFD0 outside its segment") << FromHex("FFD8 FFE1 0010") + QByteArray("Exif\0\0", 6)
            + FromHex("4D4D002A FFFFFF00") + afterApp0 << upright;
    QTest::newRow("Exif block of 15 bytes") << FromHex("FFD8 FFE1 000F") + QByteArray("Exif\0\0", 6)
            + FromHex("4D4D002A 000000") + afterApp0 << upright;
    QTest::newRow("stray bytes between segments") << jpeg.left(20) + QByteArray("hello") + afterApp0 << upright;
    QTest::newRow("stray byte after the Exif APP1") << FromHex("FFD8") + ExifApp1(6) + FromHex("01") + afterApp0
                                                   << QStringLiteral("brgy");
    QTest::newRow("XMP APP1 before the Exif APP1") << FromHex("FFD8") + xmp + ExifApp1(6) + afterApp0
                                                  << QStringLiteral("brgy");
}

void ImageNormaliserTest::damagedMetadataIsIgnored()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, corners);
    const QString source = Write(QStringLiteral("damaged.jpg"), content);
    TestMessageSink sink;
    const NormaliseResult r = Run(source);
    QCOMPARE(int(r.outcome), int(NormaliseOutcome::Done));
    QVERIFY(sink.numbers().isEmpty());
    QCOMPARE(Corners(ReadImage(r.path)), corners);
}

// A profile too big for one APP2 segment is spread over several numbered ones. The shuffled row
// requires them to be joined by number and not by their place in the file.
void ImageNormaliserTest::printingProfileIsApplied_data()
{
    QTest::addColumn<int>("segments");
    QTest::addColumn<bool>("shuffled");
    QTest::newRow("one segment") << 1 << false;
    QTest::newRow("three segments") << 3 << false;
    QTest::newRow("three segments out of order") << 3 << true;
}

// Compares the output with ImageMagick's conversion through the embedded profile. A second
// conversion without the profile must lie more than 20 away from that reference; as the output has
// to stay within 4, ignoring the profile cannot pass.
void ImageNormaliserTest::printingProfileIsApplied()
{
    QFETCH(int, segments);
    QFETCH(bool, shuffled);
    const QByteArray profile = TestProfiles::PrintingProfile();
    QVERIFY(profile.size() > 100);
    const QString plain = Make(QStringLiteral("cmyk-plain.jpg"),
                               {QStringLiteral("-colorspace"), QStringLiteral("CMYK"), QStringLiteral("-quality"), QStringLiteral("95")},
                               DetailedPicture(320, 240));
    QVERIFY(!plain.isEmpty());
    const QByteArray cmyk = ReadBytes(plain);
    QList<QByteArray> parts = TestProfiles::IccSegments(profile, segments);
    // The profile segments go directly after the two SOI bytes. The reference is made from this
    // ordered file even in the shuffled row, so it does not depend on how ImageMagick treats
    // segments out of order.
    const QByteArray inOrder = cmyk.left(2) + parts.join() + cmyk.mid(2);
    const QString reference = QDir(m_sources).filePath(QStringLiteral("cmyk-reference.png"));
    const QString naive = QDir(m_sources).filePath(QStringLiteral("cmyk-naive.png"));
    const QString srgb = QDir(m_sources).filePath(QStringLiteral("srgb.icc"));
    QVERIFY(WriteBytes(srgb, QColorSpace(QColorSpace::SRgb).iccProfile()));
    const QString profiled = Write(QStringLiteral("cmyk-profiled.jpg"), inOrder);
    bool ok = false;
    // The file already carries a profile, so this time -profile converts the pixels from it to
    // sRGB instead of merely attaching one.
    RunTool(Tool("convert"), Args({profiled, QStringLiteral("-profile"), srgb, QStringLiteral("-resize"),
                                   QStringLiteral("1024x768!"), reference}), &ok);
    QVERIFY(ok);
    RunTool(Tool("convert"), Args({plain, QStringLiteral("-colorspace"), QStringLiteral("sRGB"),
                                   QStringLiteral("-resize"), QStringLiteral("1024x768!"), naive}), &ok);
    QVERIFY(ok);
    // The profile matters: without it the colours are far off.
    QVERIFY(MeanDifference(ReadImage(reference), ReadImage(naive)) > 20);

    if (shuffled)
        std::swap(parts[0], parts[2]);
    const QString source = Write(QStringLiteral("cmyk.jpg"), cmyk.left(2) + parts.join() + cmyk.mid(2));
    TestMessageSink sink;
    const NormaliseResult r = Run(source);
    QCOMPARE(int(r.outcome), int(NormaliseOutcome::Done));
    const double difference = MeanDifference(ReadImage(r.path), ReadImage(reference));
    QVERIFY2(difference < 4.0, qPrintable(QStringLiteral("mean difference %1").arg(difference)));
}

void ImageNormaliserTest::hostileFilesAreDropped_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("reason");   // the text below message 169 that says why
    const QByteArray jpeg = EncodeJpeg(DetailedPicture(640, 480), 90);
    QByteArray huge = jpeg;
    const qsizetype sof = huge.indexOf(FromHex("FFC0"));
    // After the marker come two length bytes and one precision byte, so height and width start at
    // sof + 5, two bytes each. EA60 is 60000. The pixel data stays that of a 640 x 480 picture.
    huge.replace(sof + 5, 4, FromHex("EA60 EA60"));   // 60000 x 60000
    QByteArray bmp = Bmp24(DetailedPicture(64, 64), false);
    QByteArray lyingBmp = bmp;
    // Width and height are four bytes each from byte 18, low byte first: 30 75 00 00 is 0x7530, or
    // 30000.
    lyingBmp.replace(18, 8, FromHex("30750000 30750000"));   // 30000 x 30000, 12 KiB of data
    QByteArray shortBmp = bmp.left(bmp.size() / 2);
    QByteArray random(4096, '\0');
    // A fixed seed gives the same bytes in each run, so a failure can be repeated. The unsigned
    // arithmetic wraps around at 32 bits by definition, and the top byte of each step is used.
    quint32 seed = 12345;
    for (char& c : random) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    // The same frame header under the markers of the kinds the projector cannot take.
    QByteArray arithmetic = jpeg;
    // Only the second byte of the frame marker changes: C9 stands for arithmetic coding, CA for
    // its progressive form and C3 for lossless. The rest is still a baseline file, so the marker
    // alone has to lead to the refusal.
    arithmetic[sof + 1] = char(0xC9);
    QByteArray progressiveArithmetic = jpeg;
    progressiveArithmetic[sof + 1] = char(0xCA);
    QByteArray lossless = jpeg;
    lossless[sof + 1] = char(0xC3);
    const int cutShort = 1113;
    const int notAnImage = 1267;
    const int damaged = 1271;
    QTest::newRow("empty") << QByteArray() << 1266;
    QTest::newRow("random bytes") << random << notAnImage;
    // Its first "segment" claims more bytes than follow.
    QTest::newRow("random after a JPEG start") << FromHex("FFD8") + random << cutShort;
    QTest::newRow("truncated JPEG") << jpeg.left(jpeg.size() / 2) << cutShort;
    // Six bytes from the marker take in the length, the precision and the first half of the
    // height, so the file ends in the middle of a field.
    QTest::newRow("JPEG cut inside its headers") << jpeg.left(sof + 6) << cutShort;
    QTest::newRow("JPEG claiming 60000 x 60000") << huge << 1270;
    QTest::newRow("arithmetic-coded JPEG") << arithmetic << 1268;
    QTest::newRow("progressive arithmetic-coded JPEG") << progressiveArithmetic << 1268;
    QTest::newRow("lossless JPEG") << lossless << 1269;
    QTest::newRow("BMP claiming 30000 x 30000") << lyingBmp << cutShort;
    QTest::newRow("truncated BMP") << shortBmp << cutShort;
    QTest::newRow("BMP header cut before its bit count")
        << QByteArray::fromBase64("Qk1oBAAAAAAAADYEAAAoAAAAEAAAABUAAAA=") << cutShort;
    // PNG, TIFF and WebP are taken; other formats Qt reads are not.
    QTest::newRow("GIF is not taken")
        << FromHex("47494638396101000100800000FFFFFF00000021F90401000000002C00000000010001000002024401003B") << notAnImage;
    // A photo that goes missing without a word looks to the user like one that was added.
    QByteArray exifFirstNotApp = FromHex("FFD8") + jpeg.mid(20, 69) + ExifApp1(6) + jpeg.mid(89);
    QTest::newRow("Exif after a table") << exifFirstNotApp << 1272;
    // Its end marker is there, but the entropy data stops halfway: libjpeg would fill grey.
    const qsizetype scan = jpeg.indexOf(FromHex("FFDA"));
    QTest::newRow("entropy data ends early") << jpeg.left(scan + (jpeg.size() - scan) / 2) + FromHex("FFD9") << damaged;
}

void ImageNormaliserTest::hostileFilesAreDropped()
{
    QFETCH(QByteArray, content);
    QFETCH(int, reason);
    // The name ends in .jpg whatever the content is, so the reason expected in a row has to follow
    // from the bytes.
    const QString source = Write(QStringLiteral("hostile.jpg"), content);
    TestMessageSink sink;
    QElapsedTimer timer;
    timer.start();
    const NormaliseResult r = Run(source);
    // Bounds the time because a header can claim far more than the file holds: 60000 x 60000
    // pixels at three bytes each would be 10.8 GB to fill.
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(int(r.outcome), int(NormaliseOutcome::Dropped));
    QCOMPARE(Numbers(r.messages), QList<int>{169});
    QCOMPARE(r.messages.at(0).reason, reason);
    QVERIFY(sink.numbers().isEmpty());   // the caller shows them
    QCOMPARE(WorkingFiles(), QStringList());
}

void ImageNormaliserTest::inputFaultsDropOnlyThatPhoto_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("reason");
    QTest::newRow("missing") << QStringLiteral("missing") << 1264;
    QTest::newRow("a folder under the name") << QStringLiteral("folder") << 1264;
    QTest::newRow("a pipe under the name") << QStringLiteral("pipe") << 1264;
    QTest::newRow("a name too long") << QStringLiteral("long name") << 1264;
    // Sparse: over the read bound without taking the room.
    QTest::newRow("over the read bound") << QStringLiteral("too large") << 1265;
}

// A photo that cannot be read is the photo's fault, not the job's: it is passed over.
void ImageNormaliserTest::inputFaultsDropOnlyThatPhoto()
{
    QFETCH(QString, kind);
    QFETCH(int, reason);
    QString source = QDir(m_sources).filePath(QStringLiteral("fault-") + kind + QStringLiteral(".jpg"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(source));
    } else if (kind == QLatin1String("pipe")) {
        // mkfifo fails if the name is already taken. The pipe has no writer, so an ordinary
        // blocking open for reading would wait for ever; the normaliser has to turn it down
        // without that.
        QFile::remove(source);
        QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
    } else if (kind == QLatin1String("long name")) {
        // The name comes to 304 characters, beyond the 255 bytes that common Linux file systems
        // allow, so the file cannot even be looked up.
        source = QDir(m_sources).filePath(QString(300, u'n') + QStringLiteral(".jpg"));
    } else if (kind == QLatin1String("too large")) {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(EncodeJpeg(DetailedPicture(64, 48), 90)) > 0);
        // Extends a proper JPEG to 300 MiB. Its beginning is still a good picture, so the size is
        // what has to cause the refusal.
        QVERIFY(file.resize(300LL * 1024 * 1024));
    }
    TestMessageSink sink;
    const NormaliseResult r = Run(source);
    QCOMPARE(int(r.outcome), int(NormaliseOutcome::Dropped));
    QCOMPARE(Numbers(r.messages), QList<int>{169});
    QCOMPARE(r.messages.at(0).reason, reason);
    QVERIFY(sink.numbers().isEmpty());
    QCOMPARE(WorkingFiles(), QStringList());
}

// The source is in order and the working folder is gone, so the failure would meet the next photo
// as well. That is why the outcome must be Stopped and not Dropped, though the message number is
// the same.
void ImageNormaliserTest::stopsWhenItsOwnFolderFails()
{
    const QString source = Write(QStringLiteral("fine.jpg"), EncodeJpeg(DetailedPicture(64, 48), 90));
    QVERIFY(QDir(m_working).removeRecursively());
    TestMessageSink sink;
    const NormaliseResult r = Run(source);
    QCOMPARE(int(r.outcome), int(NormaliseOutcome::Stopped));
    QCOMPARE(Numbers(r.messages), QList<int>{169});
    QVERIFY(sink.numbers().isEmpty());
    QCOMPARE(WorkingFiles(), QStringList());
}

// Covers sizes that shrink to almost nothing. 5000 x 10 reduced to a width of 1024 gives a height
// of 2.048, taken as 2; the 160-wide thumbnail would be about 0.3 high and has to be held at 1,
// since an image of height 0 cannot be encoded.
void ImageNormaliserTest::thinStripIsNotAFailure()
{
    const QString source = Write(QStringLiteral("strip.bmp"), Bmp24(DetailedPicture(5000, 10), false));
    TestMessageSink sink;
    const NormaliseResult r = Run(source);
    QCOMPARE(int(r.outcome), int(NormaliseOutcome::Done));
    QCOMPARE(QSize(r.width, r.height), QSize(1024, 2));
    bool ok = false;
    const QByteArray thumbnail = RunTool(Tool("exiftool"), Args({QStringLiteral("-b"), QStringLiteral("-ThumbnailImage"), r.path}), &ok);
    QImage decoded;
    QVERIFY(decoded.loadFromData(thumbnail, "JPEG"));
    QCOMPARE(decoded.size(), QSize(160, 1));
}

void ImageNormaliserTest::workingNamesStayClaimed()
{
    // A name is someone's until its claim file is gone: two jobs never share one.
    QSet<QString> names;
    for (int i = 0; i < 50; ++i) {
        const QString name = MakeTempName(m_working);
        QVERIFY(name.endsWith(QLatin1String(".tmp")));
        // The name comes back with its file already created; that file on disk is what keeps the
        // next call from handing out the same name.
        QVERIFY(QFileInfo(name).isFile());
        QVERIFY(!names.contains(name));
        names.insert(name);
    }
    QCOMPARE(WorkingFiles().size(), 50);
    // A normalisation gives its claim up once its file holds the name.
    const QString source = Write(QStringLiteral("claim.jpg"), EncodeJpeg(DetailedPicture(64, 48), 90));
    const NormaliseResult r = Run(source);
    QCOMPARE(int(r.outcome), int(NormaliseOutcome::Done));
    // The result has the name of its claim with .jpg in place of .tmp, so cutting four characters
    // leads back to the claim file. It must be gone, while the 50 claims made above remain: with
    // the result that makes 51 files.
    const QString claim = r.path.chopped(4) + QStringLiteral(".tmp");
    QVERIFY(!names.contains(claim));
    QVERIFY(!QFileInfo::exists(claim));
    QCOMPARE(WorkingFiles().size(), 51);
    // When the claim file cannot be created, here for want of the folder, the answer is an empty
    // name, which a caller has to check for.
    QVERIFY(MakeTempName(m_working + QStringLiteral("/gone")).isEmpty());
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after it
// for its slots to be known to Qt Test.
KV_TEST_MAIN(ImageNormaliserTest, QCoreApplication)
#include "ImageNormaliserTest.moc"
