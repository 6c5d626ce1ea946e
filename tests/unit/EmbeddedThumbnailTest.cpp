/*
 * Tests two parsers of byte strings: the search for a thumbnail in a JPEG's Exif header, and the
 * reader of the thumbnail cache, paired with its writer. Valid input comes from the image
 * fixtures, from the cache writer, or is put together by hand for the big-endian case. The refusal
 * tables then cut that input or overwrite single bytes at fixed offsets, so they depend on the
 * layout the fixture and the writer produce.
 */
#include "ImageFixtures.h"
#include "TestEnvironment.h"
#include "imaging/EmbeddedThumbnail.h"
#include "imaging/ThumbnailCacheFile.h"

#include <QCoreApplication>
#include <QTest>

// The Exif thumbnail finder and the strip's cache file: both read bytes from outside.
class EmbeddedThumbnailTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsThumbnail();
    void bigEndianHeader();
    void refuses_data();
    void refuses();
    void cacheRoundTrip();
    void cacheRefuses_data();
    void cacheRefuses();
};

// Red and 160 x 120, while the pictures around it are blue and 64 x 48, so returning the main
// picture by mistake cannot pass.
static QByteArray Thumbnail()
{
    return ImageFixtures::JpegBytes(QSize(160, 120), Qt::red);
}

void EmbeddedThumbnailTest::findsThumbnail()
{
    const QByteArray thumbnail = Thumbnail();
    const QByteArray jpeg = ImageFixtures::JpegWithThumbnail(QSize(64, 48), Qt::blue, thumbnail);
    QCOMPARE(FindEmbeddedThumbnail(jpeg), thumbnail);
    // Only the header is needed.
    QCOMPARE(FindEmbeddedThumbnail(QByteArrayView(jpeg).first(12 + 44 + thumbnail.size())), thumbnail);
}

void EmbeddedThumbnailTest::bigEndianHeader()
{
    const QByteArray thumbnail = Thumbnail();
    // The length is given because the literal contains zero bytes, at which it would otherwise
    // end.
    QByteArray tiff("MM\x00\x2A\x00\x00\x00\x08", 8);
    auto u16 = [&](quint16 v) { char b[2]; qToBigEndian(v, b); tiff.append(b, 2); };
    auto u32 = [&](quint32 v) { char b[4]; qToBigEndian(v, b); tiff.append(b, 4); };
    u16(1); u16(0x0112); u16(3); u32(1); u16(1); u16(0);   // IFD0: orientation
    // IFD0 starts at 8 and takes 2 + 12 + 4 bytes, so the next directory is at 26.
    u32(26);
    u16(2);
    u16(0x0202); u16(4); u32(1); u32(quint32(thumbnail.size()));   // length before offset
    // Offsets count from the start of the TIFF data: 26 + 2 + 24 + 4 = 56, just behind this
    // directory.
    u16(0x0201); u16(4); u32(1); u32(26 + 2 + 24 + 4);
    u32(0);
    tiff.append(thumbnail);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    char length[2];
    // A segment's length includes its own two bytes but not the marker.
    qToBigEndian(quint16(body.size() + 2), length);
    // A short APP0 segment comes first, so the finder has to step over it to reach the Exif
    // segment.
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xE1", 10) + QByteArray(length, 2) + body
        + QByteArray("\xFF\xD9", 2);
    QCOMPARE(FindEmbeddedThumbnail(jpeg), thumbnail);
}

void EmbeddedThumbnailTest::refuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = ImageFixtures::JpegWithThumbnail(QSize(64, 48), Qt::blue, Thumbnail());
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a JPEG") << QByteArray("GIF89a.......");
    QTest::newRow("no Exif") << ImageFixtures::JpegBytes(QSize(32, 32), Qt::green);
    // 60 bytes reach four bytes into the thumbnail, which starts at 12 + 44 = 56, so the
    // directories are whole but the data is not.
    QTest::newRow("cut inside the segment") << good.left(60);
    const int tiff = 12;   // SOI, APP1 marker and length, "Exif\0\0"
    QByteArray pastEnd = good;
    pastEnd[tiff + 24 + 1] = char(0x7F);   // the thumbnail's offset far past the segment
    QTest::newRow("offset past the end") << pastEnd;
    QByteArray longLength = good;
    longLength[tiff + 36 + 3] = char(0x7F);   // the thumbnail's length
    QTest::newRow("length past the end") << longLength;
    // The pointer follows the 8-byte header and the 2-byte entry count. Set to 8 it leads back to
    // the same directory, and a finder that followed it blindly would never end.
    QByteArray loop = good;
    loop[tiff + 10] = 8;   // IFD0's next directory is IFD0 again
    QTest::newRow("directory pointing at itself") << loop;
    QByteArray segmentLength = good;
    segmentLength[4] = char(0xFF);
    segmentLength[5] = char(0xFF);
    QTest::newRow("segment longer than the file") << segmentLength;
}

void EmbeddedThumbnailTest::refuses()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(FindEmbeddedThumbnail(bytes).isEmpty());
}

void EmbeddedThumbnailTest::cacheRoundTrip()
{
    // The second entry holds the edge values: a name outside ASCII, a negative time and no
    // picture. The first one's time does not fit in 32 bits.
    const QList<CachedThumbnail> entries{{QStringLiteral("PPTConvD-001.jpg"), 1234, 1700000000123, Thumbnail()},
                                         {QStringLiteral("画像.jpg"), 5, -1, QByteArray()}};
    QList<CachedThumbnail> read;
    QVERIFY(ParseThumbnailCache(SerializeThumbnailCache(entries), &read));
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.at(1).name, entries.at(1).name);
    QCOMPARE(read.at(0).modified, entries.at(0).modified);
    QCOMPARE(read.at(0).jpeg, entries.at(0).jpeg);
    // An empty cache is valid, and parsing it must clear the two entries left in the list from
    // above.
    QVERIFY(ParseThumbnailCache(SerializeThumbnailCache({}), &read));
    QVERIFY(read.isEmpty());
}

void EmbeddedThumbnailTest::cacheRefuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = SerializeThumbnailCache({{QStringLiteral("a.jpg"), 1, 2, QByteArray("xyz")}});
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("wrong magic") << (QByteArray("KVTX") + good.mid(4));
    QTest::newRow("cut short") << good.left(good.size() - 1);
    QTest::newRow("trailing bytes") << (good + 'x');
    // The count starts at byte 6 and no entry follows it. It has to be checked against the bytes
    // left, not used to reserve memory for billions of entries.
    QTest::newRow("huge count") << (good.left(6) + QByteArray("\xff\xff\xff\x7f", 4));
    QByteArray badName = good;
    badName[12] = char(0xFF);   // the name's first byte: not UTF-8
    QTest::newRow("name not UTF-8") << badName;
}

void EmbeddedThumbnailTest::cacheRefuses()
{
    QFETCH(QByteArray, bytes);
    // Filled beforehand to show that a refused cache also empties the list, leaving no stale
    // entries for the caller.
    QList<CachedThumbnail> read{{QStringLiteral("left over"), 0, 0, {}}};
    QVERIFY(!ParseThumbnailCache(bytes, &read));
    QVERIFY(read.isEmpty());
}

KV_TEST_MAIN(EmbeddedThumbnailTest, QCoreApplication)
#include "EmbeddedThumbnailTest.moc"
