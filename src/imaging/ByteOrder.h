#pragma once

#include <QByteArray>

// Unsigned 16- and 32-bit numbers in bytes of either order (Exif and TIFF name theirs, PNG and
// JPEG are big-endian). The caller has checked that the bytes are there.

inline quint32 Read16(const QByteArray& d, qsizetype pos, bool littleEndian)
{
    const quint32 a = uchar(d[pos]);
    const quint32 b = uchar(d[pos + 1]);
    return littleEndian ? (a | b << 8) : (a << 8 | b);
}

inline quint32 Read32(const QByteArray& d, qsizetype pos, bool littleEndian)
{
    const quint32 first = Read16(d, pos, littleEndian);
    const quint32 second = Read16(d, pos + 2, littleEndian);
    return littleEndian ? (first | second << 16) : (first << 16 | second);
}
