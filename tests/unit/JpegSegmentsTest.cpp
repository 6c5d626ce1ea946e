/*
 * Feeds hand-built JPEG byte strings to ReadExifOrientation and checks the status, the value if
 * one was found, and whether the failure is to be reported. The strings hold no picture, just a
 * start marker and a few segments, so that a row shows one layout at a time. Unreadable comes in
 * two kinds: silent when a table or comment stands before the Exif segment, reported when the data
 * is cut off, is no JPEG or has no usable Exif block.
 */
#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "imaging/JpegSegments.h"

#include <QCoreApplication>
#include <QTest>

using namespace ImageTestTools;

// Lets QTest keep the status in a data column and fetch it again. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(ExifOrientation::Status)

namespace {

// APP1 "Exif\0\0" with TIFF data in the given byte order and the given IFD0 entries (raw).
QByteArray Exif(bool littleEndian, const QByteArray& ifd, int extraLength = 0)
{
    // The TIFF header is the byte order mark (II or MM), the number 42 and the offset of IFD0. The
    // offset is 8, the header's own size, so ifd follows directly.
    QByteArray tiff = littleEndian ? FromHex("4949 2A00 08000000") : FromHex("4D4D 002A 00000008");
    tiff += ifd;
    // The length 6 is given because the zero bytes would otherwise end the string after "Exif".
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    // A segment's length counts its own two bytes but not the marker. For be8 below, 6 + 8 + 14
    // bytes of body give 30, stored as 00 1E. A positive extraLength makes the segment claim more
    // than it holds.
    const int length = int(body.size()) + 2 + extraLength;
    QByteArray app1 = FromHex("FFE1");
    app1.append(char(length >> 8)).append(char(length & 0xFF));
    return app1 + body;
}

// A 6-byte quantisation table segment, an empty scan header and the end marker: enough to close
// the file after the APP segments. One row takes just the first 6 bytes.
const QByteArray Tables = FromHex("FFDB 0004 0102 FFDA 0002 FFD9");

} // namespace

class JpegSegmentsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void orientation_data();
    void orientation();
};

void JpegSegmentsTest::orientation_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<ExifOrientation::Status>("status");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("message");
    using S = ExifOrientation::Status;
    // Two entries of 12 bytes each: tag 010F with the text "ABC", then tag 0112, the orientation,
    // with the value 6. The reader has to step over the first to find the second.
    const QByteArray le6 = FromHex("0200 0F01 0200 0400 0000 41424300 1201 0300 0100 0000 0600 0000");
    // One entry. The 16-bit value fills the first two bytes of the 4-byte value field, and two
    // bytes of padding follow.
    const QByteArray be8 = FromHex("0001 0112 0003 00000001 0008 0000");
    QTest::newRow("little-endian") << FromHex("FFD8") + Exif(true, le6) + Tables << S::Found << 6 << false;
    QTest::newRow("big-endian") << FromHex("FFD8") + Exif(false, be8) + Tables << S::Found << 8 << false;
    QTest::newRow("after an APP0") << FromHex("FFD8 FFE0 0004 0000") + Exif(false, be8) + Tables << S::Found << 8 << false;
    QTest::newRow("after an XMP APP1") << FromHex("FFD8 FFE1 0006") + QByteArray("http", 4) + Exif(false, be8) + Tables
                                      << S::Found << 8 << false;
    // The five bytes between the segments hold an FF00, which is not a marker, so looking for the
    // next FF alone would not be enough.
    QTest::newRow("stray bytes between segments") << FromHex("FFD8 FFE0 0004 0000 0102 FF00 03") + Exif(false, be8) + Tables
                                                 << S::Found << 8 << false;
    QTest::newRow("value out of range is still read") << FromHex("FFD8") + Exif(false, FromHex("0001 0112 0003 00000001 0009 0000")) + Tables
                                                      << S::Found << 9 << false;
    QTest::newRow("no orientation entry") << FromHex("FFD8") + Exif(false, FromHex("0001 010F 0002 00000001 4100 0000")) + Tables
                                          << S::Absent << 1 << false;
    // The directory claims 9 entries but the segment ends after one. The bytes behind it look like
    // an orientation entry of 6, so a reader that trusted the count would answer Found.
    QTest::newRow("entry count beyond the segment") << FromHex("FFD8") + Exif(false, FromHex("0009 010F 0002 00000001 4100 0000"))
            + FromHex("0112 0003 00000001 0006 0000") << S::Absent << 1 << false;
    QTest::newRow("table before APP1: silent") << FromHex("FFD8") + Tables.left(6) + Exif(false, be8) << S::Unreadable << 1 << false;
    QTest::newRow("comment before APP1: silent") << FromHex("FFD8 FFFE 0003 41") + Exif(false, be8) << S::Unreadable << 1 << false;
    QTest::newRow("not a JPEG") << FromHex("8950 4E47") << S::Unreadable << 1 << true;
    QTest::newRow("only the start marker") << FromHex("FFD8") << S::Unreadable << 1 << true;
    QTest::newRow("APP segments run off the end") << FromHex("FFD8 FFE0 0100 00") << S::Unreadable << 1 << true;
    // The length is right, 2 + 6 + 8 = 16, and a valid TIFF header follows. Just the identifier
    // differs.
    QTest::newRow("not Exif") << FromHex("FFD8 FFE1 0010") + QByteArray("XMP\0\0\0", 6) + FromHex("4D4D002A00000008") << S::Unreadable << 1 << true;
    // The header points to IFD0 at offset 8, exactly where the segment's data ends, so the bytes
    // of the tables behind it must not be taken for an entry count.
    QTest::newRow("IFD0 at the segment's end") << FromHex("FFD8") + Exif(false, QByteArray(), -0) << S::Unreadable << 1 << true;
    // The claimed length runs 100 bytes past the body, while the tables behind it add just 12.
    QTest::newRow("segment longer than the file") << FromHex("FFD8") + Exif(false, be8, 100) << S::Unreadable << 1 << true;
}

void JpegSegmentsTest::orientation()
{
    QFETCH(QByteArray, data);
    QFETCH(ExifOrientation::Status, status);
    QFETCH(int, value);
    QFETCH(bool, message);
    const ExifOrientation r = ReadExifOrientation(data);
    QCOMPARE(r.status, status);
    // Rows with another status carry 1 in the value column, and it is not compared.
    if (status == ExifOrientation::Status::Found)
        QCOMPARE(r.value, value);
    QCOMPARE(r.reportFailure, message);
}

KV_TEST_MAIN(JpegSegmentsTest, QCoreApplication)
#include "JpegSegmentsTest.moc"
