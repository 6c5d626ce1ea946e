#pragma once

// Reading back a slide image file with our Exif header: where its thumbnail sits and which
// quantisation tables its two JPEGs were encoded with. Header-only.

#include <QByteArray>
#include <QtGlobal>

inline quint32 Le32(const QByteArray& data, int offset)
{
    return quint8(data[offset]) | quint8(data[offset + 1]) << 8 | quint8(data[offset + 2]) << 16
        | quint32(quint8(data[offset + 3])) << 24;
}

// The first quantisation table segment of a JPEG: it depends on the quality only.
inline QByteArray FirstQuantisationTable(const QByteArray& jpeg)
{
    const qsizetype at = jpeg.indexOf(QByteArray("\xFF\xDB", 2));
    if (at < 0 || at + 4 > jpeg.size())
        return QByteArray();
    const int length = quint8(jpeg[at + 2]) << 8 | quint8(jpeg[at + 3]);
    return jpeg.mid(at, 2 + length);
}

// The embedded thumbnail starts at byte 416; its length is at byte 392. The slide's own JPEG
// follows it.
inline QByteArray EmbeddedThumbnail(const QByteArray& file)
{
    return file.size() >= 416 ? file.mid(416, Le32(file, 392)) : QByteArray();
}

inline QByteArray SlideJpeg(const QByteArray& file)
{
    return file.size() >= 416 ? file.mid(416 + Le32(file, 392)) : QByteArray();
}
