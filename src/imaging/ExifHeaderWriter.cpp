#include "ExifHeaderWriter.h"

#include "ByteOrder.h"

#include <cstring>

namespace {

constexpr int MaxApp1Length = 0xFFFF;
constexpr int App1FixedLength = 412;   // APP1 length without the thumbnail

bool IsMarker(const QByteArray& data, qsizetype pos, uchar code)
{
    return uchar(data[pos]) == 0xFF && uchar(data[pos + 1]) == code;
}

// The first 0xFF at or after pos, or the end: a marker starts nowhere else, and the scans
// below would otherwise look at every byte of the picture one at a time.
qsizetype NextFF(const QByteArray& data, qsizetype pos)
{
    if (pos >= data.size())
        return data.size();
    const void* hit = std::memchr(data.constData() + pos, 0xFF, size_t(data.size() - pos));
    return hit ? static_cast<const char*>(hit) - data.constData() : data.size();
}

// Where the first "FF code" at or after pos starts, or -1.
qsizetype NextMarker(const QByteArray& data, qsizetype pos, uchar code)
{
    for (pos = NextFF(data, pos); pos + 1 < data.size(); pos = NextFF(data, pos + 1)) {
        if (uchar(data[pos + 1]) == code)
            return pos;
    }
    return -1;
}

// Where the last "FF code" starts, or -1.
qsizetype LastMarker(const QByteArray& data, uchar code)
{
    // Searched back from the last byte that can start one.
    size_t length = data.size() >= 2 ? size_t(data.size() - 1) : 0;
    while (length > 0) {
        const void* hit = memrchr(data.constData(), 0xFF, length);
        if (!hit)
            break;
        const qsizetype pos = static_cast<const char*>(hit) - data.constData();
        if (uchar(data[pos + 1]) == code)
            return pos;
        length = size_t(pos);
    }
    return -1;
}

// Little-endian writer for the TIFF part of the header.
class HeaderBuilder {
public:
    explicit HeaderBuilder(QByteArray& out) : m_out(out) {}
    void Byte(uchar b) { m_out.append(char(b)); }
    void U16(quint32 v) { Byte(uchar(v)); Byte(uchar(v >> 8)); }
    void U32(quint32 v) { U16(v & 0xFFFF); U16(v >> 16); }
    void Bytes(const char* text, int size) { m_out.append(text, size); }
    // One IFD entry; a SHORT value sits in the first two bytes, followed by two zero bytes.
    void Entry(quint16 tag, quint16 type, quint32 count, quint32 value)
    {
        U16(tag);
        U16(type);
        U32(count);
        U32(value);
    }
    void Rational72() { U32(72); U32(1); }

private:
    QByteArray& m_out;
};

enum TiffType : quint16 { Ascii = 2, Short = 3, Long = 4, Rational = 5, Undefined = 7 };

quint32 FourBytes(const char (&text)[5])
{
    return quint32(uchar(text[0])) | quint32(uchar(text[1])) << 8 | quint32(uchar(text[2])) << 16
        | quint32(uchar(text[3])) << 24;
}

void AppendHeader(QByteArray& out, int width, int height, quint8 orientation,
                  const QDateTime& dateTime)
{
    HeaderBuilder h(out);
    h.Byte(0xFF); h.Byte(0xD8);
    h.Byte(0xFF); h.Byte(0xE1);
    h.Byte(0); h.Byte(0);                       // APP1 length, set once T is known
    h.Bytes("Exif\0\0", 6);
    h.Byte('I'); h.Byte('I'); h.U16(42); h.U32(8);

    // IFD0. The value blocks follow back to back with no filler, hence the odd offsets.
    h.U16(10);
    h.Entry(0x010F, Ascii, 24, 134);            // Make
    h.Entry(0x0110, Ascii, 13, 158);            // Model
    h.Entry(0x0112, Short, 1, orientation);
    h.Entry(0x011A, Rational, 1, 171);          // XResolution
    h.Entry(0x011B, Rational, 1, 179);          // YResolution
    h.Entry(0x0128, Short, 1, 2);               // ResolutionUnit: inch
    h.Entry(0x0131, Ascii, 13, 187);            // Software
    h.Entry(0x0132, Ascii, 20, 200);            // DateTime
    h.Entry(0x0213, Short, 1, 2);               // YCbCrPositioning: co-sited
    h.Entry(0x8769, Long, 1, 220);              // Exif IFD
    h.U32(298);                                 // next IFD: IFD1
    h.Bytes("TAVRO COMPUTER CO.,LTD.", 24);     // with its zero byte
    h.Bytes("Korvantaplex", 13);
    h.Rational72();
    h.Rational72();
    h.Bytes("Korvantaplex", 13);
    const QByteArray stamp =
        dateTime.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1().leftJustified(19, ' ', true);
    out.append(stamp);
    h.Byte(0);

    // Exif IFD.
    h.U16(6);
    h.Entry(0x9000, Undefined, 4, FourBytes("0210"));   // ExifVersion
    h.Entry(0x9101, Undefined, 4, 0x00030201);          // ComponentsConfiguration: Y Cb Cr
    h.Entry(0xA000, Undefined, 4, FourBytes("0100"));   // FlashpixVersion
    h.Entry(0xA001, Short, 1, 1);                       // ColorSpace: sRGB
    h.Entry(0xA002, Long, 1, quint32(width));
    h.Entry(0xA003, Long, 1, quint32(height));
    h.U32(0);

    // IFD1: the thumbnail.
    h.U16(7);
    h.Entry(0x0103, Short, 1, 6);               // Compression: JPEG
    h.Entry(0x0112, Short, 1, 1);
    h.Entry(0x011A, Rational, 1, 388);
    h.Entry(0x011B, Rational, 1, 396);
    h.Entry(0x0128, Short, 1, 2);
    h.Entry(0x0201, Long, 1, 404);              // JPEGInterchangeFormat
    h.Entry(0x0202, Long, 1, 0);                // JPEGInterchangeFormatLength, set below
    h.U32(0);
    h.Rational72();
    h.Rational72();
    Q_ASSERT(out.size() == ExifHeaderSize);
}

void PutLittleEndian32(QByteArray& out, qsizetype pos, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out[pos + i] = char(uchar(v >> (8 * i)));
}

// The thumbnail's length in IFD1 and the APP1 length, once the thumbnail's size is known.
void SetThumbnailSize(QByteArray& out, qsizetype thumbnailSize)
{
    PutLittleEndian32(out, 392, quint32(thumbnailSize));
    const qsizetype app1Length = App1FixedLength + thumbnailSize;
    out[4] = char(uchar(app1Length >> 8));
    out[5] = char(uchar(app1Length));
}

} // namespace

void CopyJpegSegments(QByteArray& output, const QByteArray& source, bool withStartMarker)
{
    const qsizetype n = source.size();
    if (withStartMarker)
        output.append("\xFF\xD8", 2);

    // The last "FF ED" anywhere starts the region to jump over: a Photoshop block may hold a
    // whole JPEG of its own.
    qsizetype skipStart = LastMarker(source, 0xED);
    qsizetype skipEnd = -1;
    if (skipStart >= 0) {
        const qsizetype pos = skipStart;
        skipEnd = pos + 4 <= n ? std::min(n, pos + int(Read16(source, pos + 2, false)) + 2) : n;
    }

    // A whole segment at pos (marker, length, rest), when all of it lies inside the data.
    const auto segmentSize = [&](qsizetype pos) -> qsizetype {
        if (pos + 4 > n)
            return 0;
        const qsizetype size = int(Read16(source, pos + 2, false)) + 2;
        return pos + size <= n ? size : 0;
    };

    for (const uchar code : {uchar(0xDB), uchar(0xC4), uchar(0xC0), uchar(0xC2)}) {
        for (qsizetype pos = 0; (pos = NextFF(source, pos)) + 1 < n; ++pos) {
            if (pos == skipStart) {
                pos = skipEnd - 1;
                continue;
            }
            if (!IsMarker(source, pos, code))
                continue;
            // Every occurrence is copied, also one inside another segment.
            if (const qsizetype size = segmentSize(pos))
                output.append(source.constData() + pos, size);
        }
    }

    for (qsizetype pos = 0; (pos = NextFF(source, pos)) + 1 < n;) {
        if (pos == skipStart) {
            pos = skipEnd;
            continue;
        }
        if (IsMarker(source, pos, 0xDD)) {
            if (const qsizetype size = segmentSize(pos)) {
                output.append(source.constData() + pos, size);
                pos += size;   // the next segment may follow at once
                continue;
            }
        } else if (IsMarker(source, pos, 0xDA)) {
            const qsizetype end = NextMarker(source, pos + 2, 0xD9);
            if (end >= 0) {
                output.append(source.constData() + pos, end + 2 - pos);
                pos = end + 2;
                continue;
            }
        }
        ++pos;
    }
}

QByteArray ExifHeaderBytes(int width, int height, quint8 orientation, qsizetype thumbnailSize,
                           const QDateTime& dateTime)
{
    QByteArray out;
    if (thumbnailSize < 0 || App1FixedLength + thumbnailSize > MaxApp1Length)
        return out;
    AppendHeader(out, width, height, orientation, dateTime);
    SetThumbnailSize(out, thumbnailSize);
    return out;
}

QByteArray BuildExifJpeg(const QByteArray& imageJpeg, const QByteArray& thumbnailJpeg, int width,
                         int height, quint8 orientation, bool* ok, const QDateTime& dateTime)
{
    QByteArray out;
    out.reserve(ExifHeaderSize + thumbnailJpeg.size() + imageJpeg.size());
    AppendHeader(out, width, height, orientation, dateTime);
    CopyJpegSegments(out, thumbnailJpeg, true);
    const qsizetype thumbnailSize = out.size() - ExifHeaderSize;
    if (App1FixedLength + thumbnailSize > MaxApp1Length) {
        // The length field has 16 bits; a longer APP1 would make the whole file unreadable.
        if (ok)
            *ok = false;
        return {};
    }
    SetThumbnailSize(out, thumbnailSize);
    CopyJpegSegments(out, imageJpeg, false);
    if (ok)
        *ok = true;
    return out;
}
