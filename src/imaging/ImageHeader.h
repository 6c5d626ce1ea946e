#pragma once

#include "ImageFailure.h"

#include <QByteArray>

// What the header of an image file in memory says: its kind (the FileType codes of CIkFile)
// and its size. Walks JPEG segments and BMP headers itself, bounds-checked; TIFF, PNG, WebP, HEIF
// and AVIF are asked of their libraries, other formats of Qt's readers.
struct ImageHeader {
    bool valid = false;
    bool isJpeg = false;
    qint32 fileType = 0;
    qint32 width = 0;
    qint32 height = 0;
    QByteArray format;   // for fileType Other: "heif", "avif" or Qt's name ("png", "tiff", ...)
    // A JPEG's frame header: its marker (C0 baseline, C1 extended, C2 progressive), the bits per
    // sample and the number of colour components.
    quint8 frameMarker = 0;
    quint8 precision = 0;
    quint8 components = 0;
    bool animated = false;   // a WebP animation: decoded on its whole canvas, twice over
    bool deep = false;       // a HEIF or AVIF photo of more than 8 bits a sample
    ImageFailure failure = ImageFailure::Unknown;   // why, when not valid
};

ImageHeader ReadImageHeader(const QByteArray& data);

namespace ImageFileType {
inline constexpr qint32 BitmapOs2 = 1;
inline constexpr qint32 BitmapWindows3 = 2;
inline constexpr qint32 BitmapWindows5 = 3;
inline constexpr qint32 JpegSequential = 4;
inline constexpr qint32 JpegProgressive = 5;
inline constexpr qint32 JpegExif = 23;
inline constexpr qint32 Other = 99;
} // namespace ImageFileType
