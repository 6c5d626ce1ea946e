#include "StoredOrientation.h"

#include "ByteOrder.h"

namespace {

// The body of the first chunk of the given type in a PNG: chunks are a 4-byte big-endian
// length, the type, the body and a CRC. Walks only whole chunks inside the data.
QByteArray PngChunk(const QByteArray& d, const char* type)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!d.startsWith(signature))
        return {};
    qint64 pos = signature.size();
    while (pos + 12 <= d.size()) {
        const qint64 length = Read32(d, pos, false);
        if (length > d.size() - pos - 12)
            return {};
        const QByteArray name = d.mid(pos + 4, 4);
        if (name == type)
            return d.mid(pos + 8, length);
        if (name == "IEND")
            return {};
        pos += 12 + length;
    }
    return {};
}

// The body of the first chunk of the given type in a WebP (RIFF): a fourcc, a 4-byte
// little-endian size, the body padded to an even length.
QByteArray WebpChunk(const QByteArray& d, const char* type)
{
    if (d.size() < 12 || !d.startsWith("RIFF") || d.mid(8, 4) != "WEBP")
        return {};
    qint64 pos = 12;
    while (pos + 8 <= d.size()) {
        const qint64 length = Read32(d, pos + 4, true);
        if (length > d.size() - pos - 8)
            return {};
        if (d.mid(pos, 4) == type)
            return d.mid(pos + 8, length);
        pos += 8 + length + (length & 1);
    }
    return {};
}

} // namespace

int TiffOrientation(const QByteArray& data)
{
    const QByteArray exifStart("Exif\0\0", 6);
    const QByteArray d = data.startsWith(exifStart) ? data.mid(exifStart.size()) : data;
    if (d.size() < 8)
        return 1;
    bool littleEndian = false;
    if (d.startsWith(QByteArray("II*\0", 4)))
        littleEndian = true;
    else if (!d.startsWith(QByteArray("MM\0*", 4)))
        return 1;   // BigTIFF and anything else
    const qint64 ifd = Read32(d, 4, littleEndian);
    if (ifd < 8 || ifd > d.size() - 2)
        return 1;
    const quint32 count = Read16(d, ifd, littleEndian);
    for (quint32 i = 0; i < count; ++i) {
        const qint64 entry = ifd + 2 + qint64(i) * 12;
        if (entry + 12 > d.size())
            return 1;
        if (Read16(d, entry, littleEndian) != 0x0112)
            continue;
        // A SHORT, held in the first two bytes of the value field.
        if (Read16(d, entry + 2, littleEndian) != 3 || Read32(d, entry + 4, littleEndian) < 1)
            return 1;
        const quint32 value = Read16(d, entry + 8, littleEndian);
        return value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

int StoredOrientation(const QByteArray& data, const QByteArray& format)
{
    if (format == "tiff")
        return TiffOrientation(data);
    if (format == "png")
        return TiffOrientation(PngChunk(data, "eXIf"));
    if (format == "webp")
        return TiffOrientation(WebpChunk(data, "EXIF"));
    return 1;
}
