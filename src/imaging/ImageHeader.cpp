/*
 * Finds the kind and size of an image held in memory without decoding its pixels. ReadImageHeader
 * chooses a reader by the leading bytes: JPEG and BMP are parsed here, while the other decoders'
 * header readers have their findings brought to the same form by FromDecoder. Qt's readers are
 * asked last, for data that nothing before them recognised. Refusals leave through Refused with a
 * reason, and valid is set only once a size has been accepted.
 */
#include "ImageHeader.h"

#include "HeifDecoder.h"
#include "PngDecoder.h"
#include "TiffDecoder.h"
#include "WebpDecoder.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// Does no bounds check: the caller makes sure that pos + 1 is inside the data. The uchar casts
// keep bytes from 0x80 up from being sign-extended into the higher bits.
quint32 BigEndian16(const QByteArray& d, qsizetype pos)
{
    return quint32(uchar(d[pos])) << 8 | uchar(d[pos + 1]);
}

quint32 LittleEndian16(const QByteArray& d, qsizetype pos)
{
    return quint32(uchar(d[pos])) | quint32(uchar(d[pos + 1])) << 8;
}

quint32 LittleEndian32(const QByteArray& d, qsizetype pos)
{
    return LittleEndian16(d, pos) | LittleEndian16(d, pos + 2) << 16;
}

// Works on a copy of what was read so far, so a refused JPEG still has isJpeg set.
ImageHeader Refused(ImageHeader h, ImageFailure failure)
{
    h.failure = failure;
    return h;
}

ImageHeader ReadJpegHeader(const QByteArray& d)
{
    ImageHeader h;
    h.isJpeg = true;
    const qsizetype n = d.size();
    bool exif = false;
    qsizetype pos = 2;
    // Four bytes are the marker and its length field, so both can be read below without another
    // check.
    while (pos + 4 <= n) {
        // Stray bytes between segments (FF 00 among them) are passed over, as the decoder does.
        if (uchar(d[pos]) != 0xFF) {
            ++pos;
            continue;
        }
        const uchar marker = uchar(d[pos + 1]);
        if (marker == 0xFF) {   // fill byte before a marker
            ++pos;
            continue;
        }
        if (marker == 0x00) {
            pos += 2;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;   // markers without a length
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return Refused(h, ImageFailure::Damaged);   // no frame header before the image data
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // ends at 20, where the next marker is expected.
        const qsizetype length = BigEndian16(d, pos + 2);
        if (length < 2)
            return Refused(h, ImageFailure::Damaged);
        if (pos + 2 + length > n)
            return Refused(h, ImageFailure::CutShort);
        // Length 8 is the length field plus the six signature bytes. The explicit size 6 keeps the
        // two zero bytes in the comparison.
        if (marker == 0xE1 && length >= 8 && d.mid(pos + 4, 6) == QByteArray("Exif\0\0", 6))
            exif = true;
        // C4, C8 and CC lie in the range of the frame markers but do not start a frame.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8
            && marker != 0xCC;
        if (frame) {
            // Eight bytes reach up to the component count at pos + 9, the last byte read below.
            if (length < 8)
                return Refused(h, ImageFailure::Damaged);
            // Lossless, hierarchical and arithmetic-coded kinds are not for the projector.
            const bool sequential = marker == 0xC0 || marker == 0xC1;
            const bool progressive = marker == 0xC2;
            // C3 and C5 to C7 are reported as OtherJpegKind, C9 to CB and CD to CF as
            // ArithmeticJpeg.
            if (!sequential && !progressive)
                return Refused(h, marker >= 0xC9 ? ImageFailure::ArithmeticJpeg : ImageFailure::OtherJpegKind);
            h.frameMarker = marker;
            h.precision = uchar(d[pos + 4]);
            h.height = qint32(BigEndian16(d, pos + 5));
            h.width = qint32(BigEndian16(d, pos + 7));
            h.components = uchar(d[pos + 9]);
            if (h.width == 0 || h.height == 0)
                return Refused(h, ImageFailure::Damaged);
            // Exif takes precedence: a progressive JPEG with an Exif block before its frame header
            // is reported as JpegExif, and only frameMarker still shows that it is progressive.
            h.fileType = exif ? ImageFileType::JpegExif
                              : (progressive ? ImageFileType::JpegProgressive
                                             : ImageFileType::JpegSequential);
            h.valid = true;
            return h;
        }
        pos += 2 + length;
    }
    return Refused(h, ImageFailure::CutShort);
}

ImageHeader ReadBmpHeader(const QByteArray& d)
{
    ImageHeader h;
    // 26 bytes hold the file header of 14 and the smallest info header of 12, including its bits
    // per pixel at 24.
    if (d.size() < 26)
        return Refused(h, ImageFailure::CutShort);
    const quint32 headerSize = LittleEndian32(d, 14);
    qint64 width = 0;
    qint64 height = 0;
    if (headerSize == 12) {
        width = LittleEndian16(d, 18);
        height = LittleEndian16(d, 20);
        h.fileType = ImageFileType::BitmapOs2;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 64
               || headerSize == 108 || headerSize == 124) {
        if (d.size() < 34)   // up to the compression field
            return Refused(h, ImageFailure::CutShort);
        // The cast to qint32 brings out the sign; keeping the value in 64 bits lets even the
        // lowest height be negated without overflow.
        width = qint32(LittleEndian32(d, 18));
        height = qint32(LittleEndian32(d, 22));
        h.fileType = headerSize == 40 ? ImageFileType::BitmapWindows3
            : headerSize == 64        ? ImageFileType::BitmapOs2
                                      : ImageFileType::BitmapWindows5;
    } else {
        return Refused(h, ImageFailure::Damaged);
    }
    if (height < 0)
        height = -height;   // a top-down bitmap
    if (width <= 0 || height <= 0)
        return Refused(h, ImageFailure::Damaged);
    if (width > 0xFFFF * 4 || height > 0xFFFF * 4)
        return Refused(h, ImageFailure::TooManyPixels);
    // Uncompressed pixels must all be there: the reader would fill a short file with black.
    const quint32 bitsPerPixel = headerSize == 12 ? LittleEndian16(d, 24) : LittleEndian16(d, 28);
    const quint32 compression = headerSize == 12 ? 0 : LittleEndian32(d, 30);
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
    // Only for these kinds does the data size follow from width and height; other compressions
    // skip this check.
    if (uncompressed) {
        if (bitsPerPixel == 0 || bitsPerPixel > 32)
            return Refused(h, ImageFailure::Damaged);
        // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
        // gives 4 units, so 16 bytes.
        const qint64 stride = ((width * bitsPerPixel + 31) / 32) * 4;
        const qint64 pixelOffset = LittleEndian32(d, 10);
        if (pixelOffset + stride * height > d.size())
            return Refused(h, ImageFailure::CutShort);
    }
    h.width = qint32(width);
    h.height = qint32(height);
    h.valid = true;
    return h;
}

// What the header reader of a decoder found (valid, width, height, failure), for FileType Other.
template <typename Found>
ImageHeader FromDecoder(const Found& found, const QByteArray& format)
{
    ImageHeader h;
    if (!found.valid)
        return Refused(h, found.failure);
    h.valid = true;
    h.fileType = ImageFileType::Other;
    h.width = found.width;
    h.height = found.height;
    h.format = format;
    return h;
}

} // namespace

ImageHeader ReadImageHeader(const QByteArray& data)
{
    if (data.size() >= 2 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8)
        return ReadJpegHeader(data);
    if (data.startsWith("BM"))
        return ReadBmpHeader(data);
    ImageHeader h;
    if (LooksLikeTiff(data))
        return FromDecoder(ReadTiffHeader(data), QByteArrayLiteral("tiff"));
    if (LooksLikePng(data))
        return FromDecoder(ReadPngHeader(data), QByteArrayLiteral("png"));
    if (LooksLikeWebp(data)) {
        const WebpHeader webp = ReadWebpHeader(data);
        ImageHeader found = FromDecoder(webp, QByteArrayLiteral("webp"));
        found.animated = webp.animated;
        return found;
    }
    const HeifHeader heif = ReadHeifHeader(data);
    // HEIF has no signature test before it: NotAnImage from its reader means that Qt may still
    // try, while any other failure is final and keeps its own reason.
    if (heif.valid || heif.failure != ImageFailure::NotAnImage) {
        ImageHeader found = FromDecoder(heif, heif.format);
        found.deep = heif.bitDepth > 8;
        return found;
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // The reader only points to the buffer, which therefore has to be declared first and outlive
    // it.
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // A format whose reader cannot tell the size from the header is refused too.
    if (reader.canRead() && size.isValid() && !size.isEmpty()) {
        h.valid = true;
        h.fileType = ImageFileType::Other;
        h.width = size.width();
        h.height = size.height();
        h.format = reader.format();
        return h;
    }
    return Refused(h, data.isEmpty() ? ImageFailure::Empty : ImageFailure::NotAnImage);
}
