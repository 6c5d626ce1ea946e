/*
 * Builds bitmap files in memory, field by field, and checks what DecodeBmp makes of them or why it
 * refuses them. A case fills a Bmp description, BmpFile turns it into the bytes of a file, and the
 * decoded pixels are compared as palette digits or as colours. A refusal is a null image together
 * with an ImageFailure, which tells data that ends too soon from data that is damaged. The cases
 * share nothing but the constant Palette, so they can run in any order.
 */
#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "imaging/BmpDecoder.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QTest>

using namespace ImageTestTools;

namespace {

// The parts of a bitmap file that the cases vary; BmpFile() lays them out as a writer would.
struct Bmp {
    // A size above 40 puts the masks, the colour space and the gamma fields inside the header, and
    // 124 adds the profile fields as well.
    quint32 headerSize = 40;
    qint32 width = 1;
    qint32 height = 1;
    quint16 bitsPerPixel = 24;
    quint32 compression = 0;
    QList<quint32> masks;       // red, green, blue (and alpha); after a 40-byte header, or in it
    // The number of entries also goes into the header's colour count, so an empty list writes zero
    // there.
    QList<QColor> palette;
    QByteArray pixels;          // as stored, rows bottom first unless height < 0
    quint32 colourSpace = 0x73524742;   // 'sRGB'
    QByteArray profile;         // placed after the pixels (version 5 header)
};

// Low byte first, as the format stores its numbers. The parameter is wider than 16 bits so that
// Put32 can pass either half of a word.
void Put16(QByteArray& d, quint32 v) { d.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
void Put32(QByteArray& d, quint32 v) { Put16(d, v & 0xFFFF); Put16(d, v >> 16); }

// Joins the file header, info header, masks, palette, pixels and profile without gaps and computes
// sizes and offsets from the parts. With a 40-byte header and neither masks nor palette, the
// pixels begin at 14 + 40 = 54.
QByteArray BmpFile(const Bmp& b)
{
    QByteArray info;
    Put32(info, b.headerSize);
    Put32(info, quint32(b.width));
    Put32(info, quint32(b.height));
    Put16(info, 1);
    Put16(info, b.bitsPerPixel);
    Put32(info, b.compression);
    Put32(info, quint32(b.pixels.size()));
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, quint32(b.palette.size()));
    Put32(info, 0);
    QByteArray masks;
    for (quint32 m : b.masks)
        Put32(masks, m);
    // A longer header holds the masks itself and has room for four, so they are padded with zeros
    // to 16 bytes; a missing alpha mask is then stored as zero. They are cleared afterwards so
    // that they are not written a second time behind the header.
    if (b.headerSize > 40) {
        masks = masks.leftJustified(16, '\0', true);
        info += masks;
        Put32(info, b.colourSpace);
        info += QByteArray(48, '\0');   // end points and gamma
        if (b.headerSize == 124) {
            Put32(info, 4);   // intent
            // The position of the profile counts from the start of the info header, not of the
            // file. With four 24-bit pixels it is 124 + 12 = 136. The sum leaves out the palette,
            // so a case with a profile must have none.
            Put32(info, b.profile.isEmpty() ? 0 : quint32(b.headerSize + b.pixels.size()));
            Put32(info, quint32(b.profile.size()));
            Put32(info, 0);
        }
        masks.clear();
    }
    // The block above writes at least 108 bytes, and cutting them gives the shorter headers. For
    // 56 bytes that keeps the 40 common bytes and the four masks.
    info = info.leftJustified(int(b.headerSize), '\0', true);
    QByteArray palette;
    // Palette entries are stored as blue, green, red and a zero byte.
    for (const QColor& c : b.palette)
        palette.append(char(c.blue())).append(char(c.green())).append(char(c.red())).append('\0');
    const quint32 offset = 14 + b.headerSize + quint32(masks.size() + palette.size());
    QByteArray file("BM");
    Put32(file, offset + quint32(b.pixels.size() + b.profile.size()));
    Put32(file, 0);
    Put32(file, offset);
    return file + info + masks + palette + b.pixels + b.profile;
}

// Pixels of an image as text, rows top first: the letter of each pixel's colour in legend.
QStringList Letters(const QImage& image, const QList<QColor>& legend)
{
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x) {
            const int i = int(legend.indexOf(image.pixelColor(x, y)));
            // A colour missing from the legend becomes '?', so a wrong pixel shows up in the
            // failure text. One character per pixel limits a legend to ten colours.
            row += i < 0 ? QLatin1Char('?') : QLatin1Char(char('0' + i));
        }
        rows << row;
    }
    return rows;
}

QList<QColor> PixelColours(const QImage& image)
{
    QList<QColor> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours << image.pixelColor(x, y);
    return colours;
}

// Lets a case write a 32-bit pixel as the same number its masks apply to, whatever the byte order
// in the file.
QByteArray Words32(std::initializer_list<quint32> values)
{
    QByteArray d;
    for (quint32 v : values)
        Put32(d, v);
    return d;
}

QStringList Rows(const char* rows)
{
    return QString::fromLatin1(rows).split(u' ');
}

// Index 0 is a green and black is not in the list, so a skipped pixel that was merely cleared to
// zero bytes reads as '?' and not as colour 0.
const QList<QColor> Palette{QColor(10, 200, 30), QColor(255, 0, 0), QColor(0, 0, 255), QColor(255, 255, 255)};

} // namespace

class BmpDecoderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runLengthSkipsTakeColourZero_data();
    void runLengthSkipsTakeColourZero();
    void bitFieldsScaleEachChannel_data();
    void bitFieldsScaleEachChannel();
    void embeddedProfileIsApplied_data();
    void embeddedProfileIsApplied();
    void refuses_data();
    void refuses();
};

// Runs fill the image from the bottom row up, while expected starts at the top. In the first case
// 0201 sets two pixels to 1, the delta 0002 0101 moves one right and one up to x = 3, and 0102
// sets that pixel to 2. After the end of that row 0403 fills the top one. Pixels jumped over take
// index 0, which gives 3333 0002 1100.
void BmpDecoderTest::runLengthSkipsTakeColourZero_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("runs");
    QTest::addColumn<QStringList>("expected");   // palette indices, top row first
    QTest::newRow("RLE8 delta") << 8 << QSize(4, 3) << FromHex("0201 0002 0101 0102 0000 0403 0001")
                                << Rows("3333 0002 1100");
    QTest::newRow("RLE8 early end of bitmap") << 8 << QSize(4, 3) << FromHex("0401 0000 0001")
                                              << Rows("0000 0000 1111");
    // The delta moves up from row 1 to row 2, which equals the height. That counts as the end of
    // the bitmap and not as a move outside it, even though no end code follows.
    QTest::newRow("RLE8 delta to the end of the image") << 8 << QSize(2, 2) << FromHex("0202 0000 0002 0001")
                                                        << Rows("00 22");
    QTest::newRow("RLE8 runs that fill their rows") << 8 << QSize(2, 2) << FromHex("0201 0000 0102 0103 0001")
                                                    << Rows("23 11");
    // 0312 alternates the halves of its byte and gives 1, 2, 1. The delta skips x = 3 and 0130
    // sets x = 4, so the bottom row is 12103. The absolute run 0003 1230 uses three halves and
    // ignores the fourth.
    QTest::newRow("RLE4 delta and odd absolute run") << 4 << QSize(5, 2)
                                                     << FromHex("0312 0002 0100 0130 0000 0003 1230 0001")
                                                     << Rows("12300 12103");
    QTest::newRow("RLE4 ends with its last row, no end code") << 4 << QSize(2, 2)
                                                              << FromHex("0212 0000 0203 0000") << Rows("03 12");
}

void BmpDecoderTest::runLengthSkipsTakeColourZero()
{
    QFETCH(int, bits);
    QFETCH(QSize, size);
    QFETCH(QByteArray, runs);
    QFETCH(QStringList, expected);
    Bmp b;
    b.width = size.width();
    b.height = size.height();
    b.bitsPerPixel = quint16(bits);
    b.compression = bits == 8 ? 1 : 2;
    b.palette = Palette;
    b.pixels = runs;
    // Decoding a bright image first leaves its pixels in freed memory for the next to find.
    Bmp bright = b;
    bright.compression = 0;
    // Rows are padded to whole 32-bit words: 5 pixels of 4 bits are 20 bits and take 4 bytes. Each
    // index is 3, for white.
    bright.pixels = QByteArray(((size.width() * bits + 31) / 32) * 4 * size.height(), char(bits == 8 ? 3 : 0x33));
    QVERIFY(!DecodeBmp(BmpFile(bright)).isNull());
    const QImage image = DecodeBmp(BmpFile(b));
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), QImage::Format_RGB888);
    QCOMPARE(Letters(image, Palette), expected);
}

// A channel value is scaled by 255 over the largest value its mask can hold and rounded, and alpha
// then blends the result with white.
void BmpDecoderTest::bitFieldsScaleEachChannel_data()
{
    QTest::addColumn<int>("headerSize");
    QTest::addColumn<int>("bits");
    QTest::addColumn<quint32>("compression");
    QTest::addColumn<QList<quint32>>("masks");
    QTest::addColumn<QByteArray>("pixels");   // one row
    QTest::addColumn<QList<QColor>>("expected");
    const auto rgb = [](int r, int g, int b) { return QColor(r, g, b); };
    // Green 512 of 1023 gives 127.6, so 128. The second pixel is full red with alpha 0 and turns
    // white. The third has alpha 2 of 3, so a third of the white stays in red and green: 255 / 3 =
    // 85.
    QTest::newRow("10-10-10-2, alpha over white")
        << 124 << 32 << 3u << QList<quint32>{0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}
        << Words32({0xC0000000 | 1023u << 20 | 512u << 10, 1023u << 20, 0x80000000 | 1023u})
        << QList<QColor>{rgb(255, 128, 0), rgb(255, 255, 255), rgb(85, 85, 255)};
    // The second pixel is the word 0x402F. Its green bits hold 256 of 511, which gives 128, its
    // blue bits 2 of 3, which gives 170, and its alpha bits are all set.
    QTest::newRow("16 bits 1-9-2-4") << 56 << 16 << 3u << QList<quint32>{0x8000, 0x7FC0, 0x0030, 0x000F}
                                     << FromHex("FFFF 2F40") << QList<QColor>{rgb(255, 255, 255), rgb(0, 128, 170)};
    QTest::newRow("16 bits 5-6-5 after a 40-byte header") << 40 << 16 << 3u << QList<quint32>{0xF800, 0x07E0, 0x001F}
                                                           << FromHex("1F00 E007") << QList<QColor>{rgb(0, 0, 255), rgb(0, 255, 0)};
    // Channels both narrower and wider than 8 bits in one pixel: red 64 of 127 gives 128.5 and
    // rounds to 129, green 131072 of 262143 gives just over 127.5 and rounds to 128.
    QTest::newRow("32 bits 7-18-7") << 108 << 32 << 3u << QList<quint32>{0xFE000000, 0x01FFFF80, 0x0000007F}
                                    << Words32({64u << 25 | 131072u << 7 | 127u, 0})
                                    << QList<QColor>{rgb(129, 128, 255), rgb(0, 0, 0)};
    // A mask can span the whole word, so the product with 255 does not fit in 32 bits. The two
    // empty masks must give 0 and not a division by zero.
    QTest::newRow("one channel of 32 bits") << 108 << 32 << 3u << QList<quint32>{0xFFFFFFFF, 0, 0}
                                            << Words32({0x80000000, 0xFFFFFFFF}) << QList<QColor>{rgb(128, 0, 0), rgb(255, 0, 0)};
    QTest::newRow("alpha bit fields after a 40-byte header")
        << 40 << 32 << 6u << QList<quint32>{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}
        << Words32({0x00FF0000, 0xFF0000FF, 0x8000FF00})
        << QList<QColor>{rgb(255, 255, 255), rgb(0, 0, 255), rgb(127, 255, 127)};
    // Alpha counts only when some pixel of the image has a value other than zero. Otherwise this
    // picture would come out entirely white, unlike the single clear pixel of the first case.
    QTest::newRow("alpha zero everywhere is no alpha")
        << 124 << 32 << 3u << QList<quint32>{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}
        << Words32({0x00FF0000, 0x000000FF}) << QList<QColor>{rgb(255, 0, 0), rgb(0, 0, 255)};
    // With compression 0 the masks in the header do not apply, so the 0x80 in the second pixel
    // must not lighten its blue.
    QTest::newRow("32 bits without masks: the fourth byte is not alpha")
        << 124 << 32 << 0u << QList<quint32>{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}
        << Words32({0x00FF0000, 0x800000FF}) << QList<QColor>{rgb(255, 0, 0), rgb(0, 0, 255)};
}

void BmpDecoderTest::bitFieldsScaleEachChannel()
{
    QFETCH(int, headerSize);
    QFETCH(int, bits);
    QFETCH(quint32, compression);
    QFETCH(QList<quint32>, masks);
    QFETCH(QByteArray, pixels);
    QFETCH(QList<QColor>, expected);
    Bmp b;
    b.headerSize = quint32(headerSize);
    b.width = int(expected.size());
    b.bitsPerPixel = quint16(bits);
    b.compression = compression;
    b.masks = masks;
    // Rows end on a multiple of 4 bytes: three 16-bit pixels would be 6 bytes and grow to 8.
    b.pixels = pixels.leftJustified((pixels.size() + 3) & ~3, '\0');
    const QImage image = DecodeBmp(BmpFile(b));
    QCOMPARE(image.format(), QImage::Format_RGB888);
    QCOMPARE(PixelColours(image), expected);
}

void BmpDecoderTest::embeddedProfileIsApplied_data()
{
    QTest::addColumn<quint32>("colourSpace");
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<bool>("applied");
    QTest::newRow("embedded Adobe RGB") << 0x4D424544u << QColorSpace(QColorSpace::AdobeRgb).iccProfile() << true;
    QTest::newRow("linked: ignored") << 0x4C494E4Bu << QByteArray("C:\\profiles\\adobe.icc\0", 23) << false;
    // A profile that cannot be read costs the image nothing: it must still decode, with its
    // numbers unchanged.
    QTest::newRow("embedded but not a profile: ignored") << 0x4D424544u << QByteArray(200, 'x') << false;
}

void BmpDecoderTest::embeddedProfileIsApplied()
{
    QFETCH(quint32, colourSpace);
    QFETCH(QByteArray, profile);
    QFETCH(bool, applied);
    // Four pixels of 3 bytes make 12, a multiple of four, so the row needs no padding.
    const QList<QColor> colours{QColor(220, 30, 30), QColor(40, 200, 40), QColor(30, 40, 210), QColor(128, 128, 128)};
    Bmp b;
    b.headerSize = 124;
    b.width = int(colours.size());
    for (const QColor& c : colours)
        b.pixels.append(char(c.blue())).append(char(c.green())).append(char(c.red()));
    b.colourSpace = colourSpace;
    b.profile = profile;
    const QImage image = DecodeBmp(BmpFile(b));
    QCOMPARE(image.size(), QSize(4, 1));

    QImage reference(4, 1, QImage::Format_RGB32);
    for (int x = 0; x < 4; ++x)
        reference.setPixelColor(x, 0, colours[x]);
    if (applied) {
        // Setting the colour space only says what the numbers mean; the conversion after it
        // changes them. Without a profile to apply, the reference keeps the raw numbers, so a
        // decoder that converted anyway would fail here.
        reference.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
        reference.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    }
    for (int x = 0; x < 4; ++x) {
        const QColor got = image.pixelColor(x, 0);
        const QColor want = reference.pixelColor(x, 0);
        QVERIFY2(std::abs(got.red() - want.red()) <= 2 && std::abs(got.green() - want.green()) <= 2
                     && std::abs(got.blue() - want.blue()) <= 2,
                 qPrintable(got.name() + QStringLiteral(" vs ") + want.name()));
    }
}

void BmpDecoderTest::refuses_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<ImageFailure>("failure");   // what the user is told
    Bmp rle;
    rle.width = 4;
    rle.height = 3;
    rle.bitsPerPixel = 8;
    rle.compression = 1;
    rle.palette = Palette;
    rle.pixels = FromHex("0401 0000 0402");   // two rows, then the data ends
    QTest::newRow("run-length data ends before the bitmap") << BmpFile(rle) << ImageFailure::CutShort;
    rle.pixels = FromHex("0401 0000 0002 01");
    QTest::newRow("run-length delta cut short") << BmpFile(rle) << ImageFailure::CutShort;
    // The run of 5 would also leave the row of 4, yet the answer is CutShort: only 2 of its bytes
    // are there, and missing data comes first.
    rle.pixels = FromHex("0401 0000 0005 0102");
    QTest::newRow("run-length absolute run cut short") << BmpFile(rle) << ImageFailure::CutShort;
    // Runs and moves that leave the row or the image, and indices beyond the palette: what
    // those pixels should be is not defined, so the bitmap is damaged.
    rle.pixels = FromHex("0501 0000 0402 0000 0403 0001");
    QTest::newRow("RLE8 run past the row end") << BmpFile(rle) << ImageFailure::Damaged;
    // Three pixels fit in the row of 4, but the second run of three would reach x = 6. The zero
    // after each odd run is the padding to an even length.
    rle.pixels = FromHex("0003 010203 00 0003 010203 00 0000 0005 0101020200 00 0001");
    QTest::newRow("RLE8 absolute run past the row end") << BmpFile(rle) << ImageFailure::Damaged;
    rle.pixels = FromHex("0401 0000 0002 0005 0001");
    QTest::newRow("RLE8 delta past the last row") << BmpFile(rle) << ImageFailure::Damaged;
    rle.pixels = FromHex("0002 0500 0000 0001");
    QTest::newRow("RLE8 delta past the row end") << BmpFile(rle) << ImageFailure::Damaged;
    // The palette has four entries, so 3 is the last valid index and 4 the first that must be
    // refused.
    rle.pixels = FromHex("0404 0000 0401 0000 0401 0001");
    QTest::newRow("RLE8 index beyond the palette") << BmpFile(rle) << ImageFailure::Damaged;
    rle.pixels = FromHex("0003 010209 00 0000 0001");
    QTest::newRow("RLE8 absolute index beyond the palette") << BmpFile(rle) << ImageFailure::Damaged;
    Bmp rle4 = rle;
    rle4.bitsPerPixel = 4;
    rle4.compression = 2;
    rle4.pixels = FromHex("0512 0000 0001");
    QTest::newRow("RLE4 run past the row end") << BmpFile(rle4) << ImageFailure::Damaged;
    rle4.pixels = FromHex("0006 123123 0000 0001");
    QTest::newRow("RLE4 absolute run past the row end") << BmpFile(rle4) << ImageFailure::Damaged;
    rle4.pixels = FromHex("0417 0000 0001");
    QTest::newRow("RLE4 index beyond the palette") << BmpFile(rle4) << ImageFailure::Damaged;
    Bmp indexed;
    indexed.width = 4;
    indexed.height = 2;
    indexed.bitsPerPixel = 8;
    indexed.palette = Palette;
    indexed.pixels = FromHex("00010203 00010204");
    QTest::newRow("8 bits, index beyond the palette") << BmpFile(indexed) << ImageFailure::Damaged;
    indexed.bitsPerPixel = 4;
    indexed.pixels = FromHex("01230000 01250000");
    QTest::newRow("4 bits, index beyond the palette") << BmpFile(indexed) << ImageFailure::Damaged;
    Bmp rle4in8 = rle;
    rle4in8.compression = 2;
    QTest::newRow("RLE4 with 8 bits") << BmpFile(rle4in8) << ImageFailure::Damaged;
    Bmp noPalette = rle;
    noPalette.compression = 0;
    noPalette.palette.clear();
    // Twelve bytes are a complete 4 by 3 image, so the missing palette is the one reason left to
    // refuse it.
    noPalette.pixels = QByteArray(12, '\0');
    QTest::newRow("palette image without a palette") << BmpFile(noPalette) << ImageFailure::Damaged;
    Bmp plain;
    plain.width = 2;
    plain.height = 2;
    // Two 24-bit pixels are 6 bytes and are padded to 8, so two rows take 16.
    plain.pixels = QByteArray(16, '\x40');
    Bmp huge = plain;
    // The 16 bytes of pixels are far too few as well. TooManyPixels is expected, so the dimensions
    // have to be judged before the length of the data.
    huge.width = 60000;
    huge.height = 60000;
    QTest::newRow("60000 x 60000") << BmpFile(huge) << ImageFailure::TooManyPixels;
    Bmp shortRows = plain;
    // The byte removed is only padding of the top row, but a file without it still counts as cut
    // short.
    shortRows.pixels.chop(1);
    QTest::newRow("pixels cut short") << BmpFile(shortRows) << ImageFailure::CutShort;
    Bmp jpeg = plain;
    jpeg.compression = 4;
    QTest::newRow("JPEG inside") << BmpFile(jpeg) << ImageFailure::Damaged;
    Bmp masked8 = plain;
    masked8.bitsPerPixel = 8;
    masked8.compression = 3;
    masked8.masks = {0xE0, 0x1C, 0x03};
    QTest::newRow("bit fields with 8 bits") << BmpFile(masked8) << ImageFailure::Damaged;
    Bmp os2Huffman = plain;
    // In the 64-byte OS/2 header compression 3 means Huffman coding, while in the other headers it
    // means bit fields. The header size has to decide which is meant.
    os2Huffman.headerSize = 64;
    os2Huffman.bitsPerPixel = 1;
    os2Huffman.compression = 3;
    os2Huffman.palette = Palette.mid(0, 2);
    QTest::newRow("OS/2 Huffman") << BmpFile(os2Huffman) << ImageFailure::Damaged;
    QByteArray beyond = BmpFile(plain);
    // Byte 10 is the low byte of the pixel offset. It turns 54 into 240, beyond the 70 bytes of
    // the file.
    beyond[10] = char(0xF0);
    QTest::newRow("pixels beyond the file") << beyond << ImageFailure::CutShort;
    QTest::newRow("header cut short") << BmpFile(plain).left(30) << ImageFailure::CutShort;
}

void BmpDecoderTest::refuses()
{
    QFETCH(QByteArray, file);
    QFETCH(ImageFailure, failure);
    // Starts at a value that no case expects, so the decoder has to set the reason itself.
    ImageFailure why = ImageFailure::Unknown;
    QVERIFY(DecodeBmp(file, &why).isNull());
    QCOMPARE(why, failure);
}

KV_TEST_MAIN(BmpDecoderTest, QCoreApplication)
#include "BmpDecoderTest.moc"
