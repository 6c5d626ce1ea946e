#pragma once

#include "document/Presentation.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtEndian>

// Small image files made at test time, and a presentation that lists them.
namespace ImageFixtures {

inline QByteArray JpegBytes(QSize size, QColor colour, const QString& label = QString())
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    if (!label.isEmpty()) {
        QPainter p(&image);
        QFont font;
        font.setPixelSize(size.height() / 3);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(image.rect(), Qt::AlignCenter, label);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// An APP1 Exif segment (little-endian TIFF) whose second directory points at thumbnail.
inline QByteArray ExifSegmentWithThumbnail(const QByteArray& thumbnail)
{
    QByteArray tiff("II\x2A\x00\x08\x00\x00\x00", 8);
    auto u16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); tiff.append(b, 2); };
    auto u32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); tiff.append(b, 4); };
    u16(0);          // IFD0: no entries
    u32(14);         // next directory: IFD1 right after
    u16(2);          // IFD1: offset and length of the thumbnail
    u16(0x0201); u16(4); u32(1); u32(14 + 2 + 24 + 4);
    u16(0x0202); u16(4); u32(1); u32(quint32(thumbnail.size()));
    u32(0);
    tiff.append(thumbnail);
    QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    char length[2];
    qToBigEndian(quint16(body.size() + 2), length);
    segment.append(length, 2);
    return segment + body;
}

// A JPEG whose Exif header carries the given thumbnail right after its start marker.
inline QByteArray JpegWithThumbnail(QSize size, QColor colour, const QByteArray& thumbnail)
{
    const QByteArray main = JpegBytes(size, colour);
    return main.left(2) + ExifSegmentWithThumbnail(thumbnail) + main.mid(2);
}

inline QByteArray JpegWithThumbnail(QSize size, QColor colour, QColor thumbnailColour)
{
    return JpegWithThumbnail(size, colour, JpegBytes(QSize(160, 120), thumbnailColour));
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// count JPEGs named "img-001.jpg"... in folder, listed in presentation in that order.
inline void FillPresentation(Presentation& presentation, const QString& folder, int count,
                             QSize size = QSize(320, 240))
{
    presentation.Reset();
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("img-%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        const QColor colour = QColor::fromHsv((i * 37) % 360, 160, 200);
        WriteFile(QDir(folder).filePath(name), JpegBytes(size, colour, QString::number(i)));
        presentation.AppendPlain(name, 0, 0);
    }
}

} // namespace ImageFixtures
