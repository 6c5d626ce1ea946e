#pragma once

#include "ImageFailure.h"
#include "ImageLimits.h"

#include <QByteArray>
#include <QImage>

// Decodes a Windows or OS/2 bitmap held in memory into 24-bit sRGB (Format_RGB888):
// - 1, 2, 4 and 8 bits through the palette, uncompressed or run-length coded (RLE4, RLE8);
//   pixels that the runs skip (delta or an early end of bitmap) take palette colour 0;
// - 16, 24 and 32 bits with any channel masks up to 32 bits wide, each channel scaled to 8 bits;
// - an alpha channel is composited over white, and one that is zero everywhere is no alpha;
// - an embedded colour profile (version 5 header) is applied; a linked one is ignored.
//
// Returns a null image for anything it cannot decode completely (a short file, a run-length
// stream that ends before the bitmap does, a run or delta that leaves its row or the image, a
// palette index beyond the palette the file holds, an unknown compression, more than
// MaxBmpPixels). Header fields that do not change the pixels (density, sizes, planes) are not
// looked at. *failure, when given, says why an image is null.
// Every pixel of a returned image is defined by the file.
QImage DecodeBmp(const QByteArray& data, ImageFailure* failure = nullptr);

// Larger bitmaps are refused before any memory is taken for them: the limit of every format.
inline constexpr qint64 MaxBmpPixels = MaxImagePixels;
