#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Every image file of a presentation starts with our own Exif header: one APP1 segment with
// IFD0, the Exif IFD and IFD1 at fixed offsets, the 160-pixel thumbnail embedded after it, and
// then only the image's coding segments. The projector reads this layout, so every offset,
// size and filler byte below is part of the file format (little-endian TIFF data, offsets
// counted from file offset 12):
//   0 FF D8 | 2 FF E1 | 4 APP1 length 412 + T (big-endian) | 6 "Exif\0\0" | 12 TIFF header
//   20 IFD0 (10 entries) | 146 Make | 170 Model | 183, 191 resolutions 72/1 | 199 Software
//   212 DateTime | 232 Exif IFD (6 entries) | 310 IFD1 (7 entries) | 400, 408 resolutions
//   416 thumbnail (T bytes, FF D8 .. FF D9) | 416 + T the image's tables, frame and scan.

// Size of everything before the thumbnail.
inline constexpr int ExifHeaderSize = 416;

// Appends to output the coding segments of a JPEG in memory: (FF D8 if withStartMarker) every
// quantisation table, every Huffman table, the baseline and progressive frame headers, any
// restart interval and the entropy-coded data from the first start of scan to the first end of
// image after it. APPn, comments and other segments are dropped. The region of the last
// "FF ED" (a Photoshop APP13 block) is jumped over. Never reads beyond the data; a segment
// whose length runs past the end is not copied.
void CopyJpegSegments(QByteArray& output, const QByteArray& source, bool withStartMarker);

// Builds the whole file in memory from the image's JPEG and its thumbnail's JPEG. width and
// height are the image's size in pixels, orientation goes into IFD0, dateTime (local time) into
// DateTime. *ok is false, and the result empty, when the thumbnail does not fit the 16-bit APP1
// length (412 + T > 65535). Shows no message.
QByteArray BuildExifJpeg(const QByteArray& imageJpeg, const QByteArray& thumbnailJpeg, int width,
                         int height, quint8 orientation, bool* ok,
                         const QDateTime& dateTime = QDateTime::currentDateTime());

// The 416 bytes before the thumbnail, as BuildExifJpeg writes them for a thumbnail of
// thumbnailSize bytes; empty when that does not fit the 16-bit APP1 length.
QByteArray ExifHeaderBytes(int width, int height, quint8 orientation, qsizetype thumbnailSize,
                           const QDateTime& dateTime);

// Where the DateTime text lies in the header: 19 characters and a zero byte.
inline constexpr int ExifDateTimeOffset = 212;
inline constexpr int ExifDateTimeSize = 20;
