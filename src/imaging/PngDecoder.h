#pragma once

#include "DecoderHeader.h"
#include "ImageFailure.h"
#include "app/Job.h"

#include <QByteArray>
#include <QImage>

// PNG pictures through libpng: every depth and colour type, interlaced or not, the default image
// of an animated PNG. libpng says nothing on the standard streams: the caller tells the user why.

bool LooksLikePng(const QByteArray& data);

using PngHeader = DecoderHeader;

PngHeader ReadPngHeader(const QByteArray& data);

// The picture as Format_RGB888 in sRGB: 16-bit samples rounded to 8, an embedded ICC profile
// applied (or the file's gamma where it has neither profile nor sRGB chunk), transparency shown
// on white. What follows the pixel data is not needed: a file cut after its last row (its end
// chunk missing) is taken, one cut in its pixels is not (*failure, when given, says why). A cancel
// requested through status stops the decode between two rows (ImageFailure::Cancelled).
QImage DecodePng(const QByteArray& data, ImageFailure* failure = nullptr, const WorkerStatusFlag* status = nullptr);
