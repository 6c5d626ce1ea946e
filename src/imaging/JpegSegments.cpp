#include "JpegSegments.h"

#include "ByteOrder.h"

namespace {

bool IsAppMarker(const QByteArray& d, qsizetype pos)
{
    return pos + 2 <= d.size() && uchar(d[pos]) == 0xFF && (uchar(d[pos + 1]) & 0xF0) == 0xE0;
}

bool StartsWithSoi(const QByteArray& d)
{
    return d.size() >= 2 && uchar(d[0]) == 0xFF && uchar(d[1]) == 0xD8;
}

// The position of the next marker from pos on: stray bytes between segments (with FF 00 among
// them) are passed over, as the decoder does. d.size() when there is none.
qsizetype NextMarker(const QByteArray& d, qsizetype pos)
{
    const qsizetype n = d.size();
    while (pos + 1 < n) {
        const uchar next = uchar(d[pos + 1]);
        if (uchar(d[pos]) == 0xFF && next != 0x00 && next != 0xFF)
            return pos;
        ++pos;
    }
    return n;
}

ExifOrientation Unreadable(bool report)
{
    ExifOrientation r;
    r.status = ExifOrientation::Status::Unreadable;
    r.reportFailure = report;
    return r;
}

} // namespace

ExifOrientation ReadExifOrientation(const QByteArray& d)
{
    const qsizetype n = d.size();
    if (!StartsWithSoi(d))
        return Unreadable(true);
    qsizetype pos = 2;   // position of the current marker
    if (pos + 2 > n)
        return Unreadable(true);
    while (true) {
        pos = NextMarker(d, pos);
        if (pos + 2 > n)
            return Unreadable(true);
        if (!IsAppMarker(d, pos))
            return Unreadable(false);
        if (pos + 4 > n)
            return Unreadable(true);
        // Other APP1 segments (XMP) may come before the Exif one.
        if (uchar(d[pos + 1]) == 0xE1 && d.mid(pos + 4, 6) == QByteArray("Exif\0\0", 6))
            break;
        pos += 2 + Read16(d, pos + 2, false);
    }

    // At FF E1: length, "Exif\0\0", the TIFF header's byte order, 42, the IFD0 offset.
    const qsizetype lengthField = pos + 2;
    if (lengthField + 16 > n)
        return Unreadable(true);
    const qsizetype tiff = lengthField + 8;
    const bool littleEndian = d.mid(tiff, 4) == QByteArray("II*\0", 4);
    const qint64 segmentLength = Read16(d, lengthField, false);
    const qint64 ifd0 = Read32(d, tiff + 4, littleEndian);
    if (segmentLength <= ifd0 + 8)
        return Unreadable(true);
    // IFD0 up to the end of the segment; entries beyond it are not read.
    const qint64 ifdStart = tiff + ifd0;
    const qint64 ifdEnd = lengthField + segmentLength;
    if (ifdEnd > n)
        return Unreadable(true);
    if (ifdEnd - ifdStart < 2)
        return {};
    const quint32 count = Read16(d, ifdStart, littleEndian);
    for (quint32 i = 0; i < count; ++i) {
        const qint64 entry = ifdStart + 2 + qint64(i) * 12;
        if (entry + 12 > ifdEnd)
            break;
        if (Read16(d, entry, littleEndian) != 0x0112)
            continue;
        ExifOrientation r;
        r.status = ExifOrientation::Status::Found;
        r.value = uchar(d[entry + 8 + (littleEndian ? 0 : 1)]);
        return r;
    }
    return {};
}
