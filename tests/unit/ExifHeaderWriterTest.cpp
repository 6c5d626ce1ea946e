/*
 * Builds Exif JPEG files from a drawn picture and checks them at fixed byte offsets, by their
 * lengths, by comparing two builds, and with exiftool and djpeg as outside readers. BuildSample
 * makes image, thumbnail and finished file together, and several tests pick their bytes out of its
 * result. Offsets in the tests count from the start of the file, while those stored in the header
 * count from the TIFF header at byte 12, so the two differ by 12. CopyJpegSegments is tested alone
 * on short hand-written streams.
 */
#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "imaging/ExifHeaderWriter.h"
#include "imaging/JpegEncoder.h"
#include "imaging/Thumbnail.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>


using namespace ImageTestTools;

namespace {

// A fixed time makes the date field predictable, and its one-digit hour and minute show the zero
// padding: "08:09:10".
const QDateTime FixedTime(QDate(2026, 12, 15), QTime(8, 9, 10));

// Keeps the inputs of a build beside its output, so that a test can compare the embedded thumbnail
// with the one passed in.
struct Built {
    QByteArray image;
    QByteArray thumbnail;
    QByteArray file;
};

Built BuildSample(int width, int height, quint8 orientation, const QDateTime& when = FixedTime)
{
    Built b;
    const QImage picture = DetailedPicture(width, height);
    b.image = EncodeJpeg(picture, 92);
    b.thumbnail = MakeThumbnailJpeg(picture);
    bool ok = false;
    b.file = BuildExifJpeg(b.image, b.thumbnail, width, height, orientation, &ok, when);
    // A failed build gives back three empty arrays, so callers need only look at file.
    return ok ? b : Built{};
}

// Each byte goes through uchar first: a plain char may be signed, and 0x94 would then spread ones
// over the higher bytes. The bytes 94 01 00 00 give 0x194 = 404.
quint32 LittleEndian32(const QByteArray& d, int pos)
{
    return quint32(uchar(d[pos])) | quint32(uchar(d[pos + 1])) << 8 | quint32(uchar(d[pos + 2])) << 16
        | quint32(uchar(d[pos + 3])) << 24;
}

} // namespace

class ExifHeaderWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headerFields_data();
    void headerFields();
    void thumbnailLengths();
    void copiesSegments_data();
    void copiesSegments();
    void thumbnailMustFitTheApp1Length();
    void writtenTwiceDiffersOnlyInTheDate();
    void independentReadersAgree();
};

void ExifHeaderWriterTest::headerFields_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    const auto row = [](const char* name, int offset, const char* hex) {
        QTest::newRow(name) << offset << FromHex(hex);
    };
    // The size is passed because the texts hold zero bytes that belong to the field; a length
    // found by searching for the first zero would leave them out.
    const auto text = [](const char* name, int offset, const char* s, int size) {
        QTest::newRow(name) << offset << QByteArray(s, size);
    };
    row("start of image, APP1 marker", 0, "FFD8 FFE1");
    text("Exif identifier", 6, "Exif\0\0", 6);
    row("TIFF header", 12, "4949 2A00 08000000");
    row("IFD0 count", 20, "0A00");
    // An entry takes 12 bytes: tag, type, count, then the value or its offset. Here the count is
    // 0x18 = 24 and the offset 0x86 = 134, so the text stands at 134 + 12 = 146, where a later row
    // looks for it.
    row("Make", 22, "0F01 0200 18000000 86000000");
    row("Model", 34, "1001 0200 0D000000 9E000000");
    // The 6 is the orientation headerFields passes in. A two-byte value fills the front of the
    // four-byte value field, and zeros fill the rest.
    row("Orientation from the caller", 46, "1201 0300 01000000 0600 0000");
    // Values are packed without padding. The model text takes 13 bytes from 170, so the
    // resolutions begin at 183, which is 171 from the TIFF header.
    row("XResolution at odd 171", 58, "1A01 0500 01000000 AB000000");
    row("YResolution", 70, "1B01 0500 01000000 B3000000");
    row("ResolutionUnit", 82, "2801 0300 01000000 0200 0000");
    row("Software at odd 187", 94, "3101 0200 0D000000 BB000000");
    row("DateTime", 106, "3201 0200 14000000 C8000000");
    row("YCbCrPositioning", 118, "1302 0300 01000000 0200 0000");
    row("Exif IFD pointer", 130, "6987 0400 01000000 DC000000");
    // The ten entries end at 22 + 10 * 12 = 142, where the link to the next directory stands:
    // 0x12A = 298, or 310 in the file.
    row("IFD0 next is IFD1", 142, "2A010000");
    text("Make text", 146, "TAVRO COMPUTER CO.,LTD.\0", 24);
    text("Model text", 170, "Korvantaplex\0", 13);
    // Two fractions, each 72 over 1, for X and then Y; the exiftool test reads the first back as
    // 72.
    row("resolutions", 183, "48000000 01000000 48000000 01000000");
    text("Software text", 199, "Korvantaplex\0", 13);
    text("date and time", 212, "2026:12:15 08:09:10\0", 20);
    row("Exif IFD count", 232, "0600");
    row("ExifVersion", 234, "0090 0700 04000000 30323130");
    row("ComponentsConfiguration", 246, "0191 0700 04000000 01020300");
    row("FlashpixVersion", 258, "00A0 0700 04000000 30313030");
    row("ColorSpace", 270, "01A0 0300 01000000 0100 0000");
    // 1024 is 0x400 and 683 is 0x2AB, both stored lowest byte first.
    row("PixelXDimension", 282, "02A0 0400 01000000 00040000");
    row("PixelYDimension", 294, "03A0 0400 01000000 AB020000");
    row("Exif IFD next", 306, "00000000");
    row("IFD1 count", 310, "0700");
    row("Compression", 312, "0301 0300 01000000 0600 0000");
    // The thumbnail's orientation stays 1 although this file is built with 6 for the main image.
    row("thumbnail Orientation", 324, "1201 0300 01000000 0100 0000");
    row("thumbnail XResolution", 336, "1A01 0500 01000000 84010000");
    row("thumbnail YResolution", 348, "1B01 0500 01000000 8C010000");
    row("thumbnail ResolutionUnit", 360, "2801 0300 01000000 0200 0000");
    row("JPEGInterchangeFormat", 372, "0102 0400 01000000 94010000");
    // Only tag, type and count are compared, since the length depends on what the encoder
    // produced. thumbnailLengths reads the value itself, 8 bytes further on at 392.
    row("JPEGInterchangeFormatLength tag", 384, "0202 0400 01000000");
    row("IFD1 next", 396, "00000000");
    row("thumbnail resolutions", 400, "48000000 01000000 48000000 01000000");
    // A quantisation table follows the start marker directly, which shows that the APP0 segment is
    // gone.
    row("thumbnail starts", 416, "FFD8 FFDB");
}

void ExifHeaderWriterTest::headerFields()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    const Built b = BuildSample(1024, 683, 6);
    QVERIFY(!b.file.isEmpty());
    // Compared as hex text so that a failure prints readable bytes.
    QCOMPARE(b.file.mid(offset, bytes.size()).toHex(' '), bytes.toHex(' '));
}

void ExifHeaderWriterTest::thumbnailLengths()
{
    const Built b = BuildSample(1024, 683, 1);
    // JPEG segment lengths are stored highest byte first, unlike the little-endian fields inside
    // the TIFF part.
    const int app1Length = (uchar(b.file[4]) << 8) | uchar(b.file[5]);
    const int t = int(LittleEndian32(b.file, 392));
    // The length counts from its own two bytes at offset 4 and the thumbnail starts at 416, so 416
    // - 4 = 412 bytes come before the thumbnail's t.
    QCOMPARE(app1Length, 412 + t);
    // The thumbnail is a whole JPEG, start to end marker, and the image's tables follow at once.
    QCOMPARE(b.file.mid(416, 2), FromHex("FFD8"));
    QCOMPARE(b.file.mid(416 + t - 2, 2), FromHex("FFD9"));
    QCOMPARE(b.file.mid(416 + t, 2), FromHex("FFDB"));
    QImage thumbnail;
    QVERIFY(thumbnail.loadFromData(b.file.mid(416, t), "JPEG"));
    QCOMPARE(thumbnail.size(), QSize(160, 107));
    // Our encoder writes an APP0 (JFIF) segment; the embedded copy goes without it.
    QVERIFY(b.thumbnail.indexOf(FromHex("FFE0")) >= 0);
    QVERIFY(b.file.mid(416, t).indexOf(FromHex("FFE0")) < 0);
    // The dropped APP0 segment is 18 bytes: a two-byte marker and the 16 bytes its length counts.
    QCOMPARE(t, int(b.thumbnail.size()) - 18);
}

void ExifHeaderWriterTest::copiesSegments_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<bool>("withStart");
    QTest::addColumn<QByteArray>("expected");
    // The segments are well formed but carry filler. A length counts its own two bytes and not the
    // marker: 0005 is followed by three bytes.
    const char* app0 = "FFE0 0010 4A46494600 0101 0000 0100 0100 00";
    const char* dqt = "FFDB 0005 010203";
    const char* dht = "FFC4 0004 AABB";
    const char* dht2 = "FFC4 0004 CCDD";
    const char* sof0 = "FFC0 0005 112233";
    const char* sof2 = "FFC2 0005 112233";
    // The FF00 in the scan data is a stuffed FF byte and not a marker, so copying must run on past
    // it.
    const char* scan = "FFDA 0004 5566 1234FF0056";
    const char* scan2 = "FFDA 0004 7788 9AFF00BC";
    const char* eoi = "FFD9";
    const auto hex = [](std::initializer_list<const char*> parts) {
        QByteArray out;
        for (const char* p : parts)
            out += FromHex(p);
        return out;
    };
    // The output order is fixed whatever the source has: quantisation tables, Huffman tables, the
    // frame, then the scan up to the end marker.
    QTest::newRow("APP0 dropped, tables before the frame")
        << hex({"FFD8", app0, dht, sof0, dqt, scan, eoi}) << true
        << hex({"FFD8", dqt, dht, sof0, scan, eoi});
    QTest::newRow("without start marker")
        << hex({"FFD8", app0, dqt, dht, sof0, scan, eoi}) << false
        << hex({dqt, dht, sof0, scan, eoi});
    // Both Huffman tables are gathered ahead of the frame, and everything from the first scan to
    // the end marker is then taken as one block, which brings the second table along again.
    QTest::newRow("two scans keep the table between them twice")
        << hex({"FFD8", dqt, dht, sof2, scan, dht2, scan2, eoi}) << true
        << hex({"FFD8", dqt, dht, dht2, sof2, scan, dht2, scan2, eoi});
    QTest::newRow("no end of image keeps no scan data")
        << hex({"FFD8", dqt, dht, sof0, scan}) << true << hex({"FFD8", dqt, dht, sof0});
    QTest::newRow("scan data ends at the first end of image")
        << hex({"FFD8", dqt, sof0, scan, eoi, "0000", eoi}) << true << hex({"FFD8", dqt, sof0, scan, eoi});
    QTest::newRow("restart interval right before the scan")
        << hex({"FFD8", dqt, dht, sof0, "FFDD 0004 0010", scan, eoi}) << true
        << hex({"FFD8", dqt, dht, sof0, "FFDD 0004 0010", scan, eoi});
    // The block's length of 8 covers six bytes that look like a table; stepping over it by that
    // length keeps them out.
    QTest::newRow("Photoshop block jumped over")
        << hex({"FFD8", "FFED 0008 FFDB 0004 0909", dqt, sof0, scan, eoi}) << true
        << hex({"FFD8", dqt, sof0, scan, eoi});
    // Only the marker differs from the row above, FFFE for FFED, yet here the inner bytes are
    // taken as a table, ahead of the real one.
    QTest::newRow("table inside a comment is copied too")
        << hex({"FFD8", "FFFE 0008 FFDB 0004 0909", dqt, sof0, scan, eoi}) << true
        << hex({"FFD8", "FFDB 0004 0909", dqt, sof0, scan, eoi});
    // The length claims 255 bytes where three remain, counting the length itself. What was found
    // before it is still written.
    QTest::newRow("segment running past the end is not copied")
        << hex({"FFD8", dqt, sof0, "FFC4 00FF AA"}) << true << hex({"FFD8", dqt, sof0});
    QTest::newRow("marker in the last bytes") << hex({"FFD8", dqt, "FFDB 00"}) << true << hex({"FFD8", dqt});
    QTest::newRow("Photoshop length past the end") << hex({"FFD8", dqt, "FFED FF"}) << true
                                                   << hex({"FFD8", dqt});
    // The start marker is written even when there is nothing to copy.
    QTest::newRow("empty") << QByteArray() << true << FromHex("FFD8");
}

void ExifHeaderWriterTest::copiesSegments()
{
    QFETCH(QByteArray, source);
    QFETCH(bool, withStart);
    QFETCH(QByteArray, expected);
    QByteArray out;
    CopyJpegSegments(out, source, withStart);
    QCOMPARE(out.toHex(' '), expected.toHex(' '));
}

void ExifHeaderWriterTest::thumbnailMustFitTheApp1Length()
{
    // A fake thumbnail of exactly T bytes once copied: start marker and one table segment.
    const auto thumbnailOfSize = [](int t) {
        // For t = 65123 the segment is 65121 bytes, its stored length 65119 (without the marker)
        // and its filler 65117 (without marker and length). With no APP0 in it, the copy keeps the
        // full size.
        const int segment = t - 2;
        QByteArray d = FromHex("FFD8 FFDB");
        d.append(char((segment - 2) >> 8)).append(char((segment - 2) & 0xFF));
        d.append(QByteArray(segment - 4, '\x11'));
        return d;
    };
    const QByteArray image = EncodeJpeg(DetailedPicture(64, 48), 90);
    bool ok = false;
    // 65535 is the most a two-byte length can hold, and 412 of it goes to the bytes before the
    // thumbnail.
    const QByteArray fits = BuildExifJpeg(image, thumbnailOfSize(65535 - 412), 64, 48, 1, &ok);
    QVERIFY(ok);
    QCOMPARE(fits.mid(4, 2), FromHex("FFFF"));
    const QByteArray tooLarge = BuildExifJpeg(image, thumbnailOfSize(65536 - 412), 64, 48, 1, &ok);
    // ok was true from the build above, so this also shows that a refusal sets it back to false.
    QVERIFY(!ok);
    QVERIFY(tooLarge.isEmpty());
}

void ExifHeaderWriterTest::writtenTwiceDiffersOnlyInTheDate()
{
    const Built a = BuildSample(640, 480, 1, FixedTime);
    const Built b = BuildSample(640, 480, 1, FixedTime.addSecs(1));
    // Equal sizes come first because the loop uses one index for both files.
    QCOMPARE(a.file.size(), b.file.size());
    QList<int> differing;
    for (int i = 0; i < a.file.size(); ++i)
        if (a.file[i] != b.file[i])
            differing << i;
    // first() and last() need a list that is not empty.
    QVERIFY(!differing.isEmpty());
    // The date text is 19 characters from offset 212, its closing zero not counted. One second
    // more turns 08:09:10 into 08:09:11, which changes the character at 230.
    QVERIFY(differing.first() >= 212 && differing.last() < 212 + 19);
}

void ExifHeaderWriterTest::independentReadersAgree()
{
    QTemporaryDir dir;
    const QImage picture = DetailedPicture(1024, 683);
    const QString imagePath = dir.filePath(QStringLiteral("image.jpg"));
    bool ok = false;
    QVERIFY(WriteBytes(imagePath, BuildExifJpeg(EncodeJpeg(picture, 92), MakeThumbnailJpeg(picture), 1024, 683, 1, &ok)));
    QVERIFY(ok);

    // With -n exiftool prints plain numbers, so the orientation appears as 1 and not as a
    // description.
    const QString tags = QString::fromUtf8(RunTool(QStringLiteral("exiftool"),
        {QStringLiteral("-s"), QStringLiteral("-n"), QStringLiteral("-Make"), QStringLiteral("-Model"),
         QStringLiteral("-Software"), QStringLiteral("-ExifImageWidth"), QStringLiteral("-ExifImageHeight"),
         QStringLiteral("-Orientation"), QStringLiteral("-ThumbnailLength"), QStringLiteral("-XResolution"),
         imagePath}, &ok));
    QVERIFY2(ok, qPrintable(tags));
    for (const char* expected : {"Make                            : TAVRO COMPUTER CO.,LTD.",
                                 "Model                           : Korvantaplex",
                                 "Software                        : Korvantaplex",
                                 "ExifImageWidth                  : 1024",
                                 "ExifImageHeight                 : 683", "Orientation                     : 1",
                                 "XResolution                     : 72"})
        QVERIFY2(tags.contains(QLatin1String(expected)), qPrintable(tags));

    const QByteArray thumbnail = RunTool(QStringLiteral("exiftool"),
        {QStringLiteral("-b"), QStringLiteral("-ThumbnailImage"), imagePath}, &ok);
    QVERIFY(ok);
    // The length stated in the header must equal the number of bytes exiftool really extracts.
    QVERIFY(tags.contains(QStringLiteral("ThumbnailLength                 : %1").arg(thumbnail.size())));
    const QString thumbnailFile = dir.filePath(QStringLiteral("extracted.jpg"));
    QVERIFY(WriteBytes(thumbnailFile, thumbnail));
    const QByteArray thumbnailPixels = RunTool(QStringLiteral("djpeg"), {QStringLiteral("-pnm"), thumbnailFile}, &ok);
    QVERIFY(ok);
    QVERIFY(thumbnailPixels.startsWith("P6\n160 107\n"));
    const QByteArray imagePixels = RunTool(QStringLiteral("djpeg"), {QStringLiteral("-pnm"), imagePath}, &ok);
    QVERIFY(ok);
    QVERIFY(imagePixels.startsWith("P6\n1024 683\n"));
    QImage decoded;
    QVERIFY(decoded.loadFromData(imagePixels, "PPM"));
    // JPEG loses detail, so the decoded picture is held to a small mean difference and not to
    // equality.
    QVERIFY(MeanDifference(decoded, picture) < 2.0);
}

KV_TEST_MAIN(ExifHeaderWriterTest, QCoreApplication)
#include "ExifHeaderWriterTest.moc"
