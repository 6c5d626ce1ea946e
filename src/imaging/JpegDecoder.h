#pragma once

#include "ImageFailure.h"
#include "ImageLimits.h"
#include "app/Job.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

// Decodes a JPEG held in memory with libjpeg, shrinking in the decoder (by n/8) to the smallest
// size that is still at least minimumSize, which is far faster than decoding a camera photo at
// full size and scaling afterwards. Colour JPEGs come out as RGB888, grey ones as Grayscale8,
// CMYK and YCCK (also Adobe's inverted form) are turned into RGB888. An embedded ICC profile is
// applied, so the result is in sRGB.
//
// Returns a null image for anything that is not a complete, decodable JPEG: a truncated file, a
// size over the limits below, or libjpeg's refusal (*failure, when given, says which). Memory
// and time stay bounded for any input: a progressive file of more scans than below is refused as
// soon as it gets there. A cancel requested through status stops the decode between two rows
// (ImageFailure::Cancelled).
QImage DecodeJpeg(const QByteArray& data, QSize minimumSize = QSize(), ImageFailure* failure = nullptr,
                  const WorkerStatusFlag* status = nullptr);

// Larger images are refused before any pixel is decoded (the coefficient buffers of a
// progressive JPEG grow with the source size, not the output size).
inline constexpr qint64 MaxJpegSourcePixels = MaxImagePixels;

// Encoders write 10 scans for a progressive colour photo (6 for grey), and those that search for
// the smallest file a few dozen. Each scan costs a pass over the whole picture, about 4 ms for
// 12 MP, so a file that repeats one scan thousands of times would cost minutes.
inline constexpr int MaxJpegScans = 100;
