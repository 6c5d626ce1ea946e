#pragma once

#include "DecoderHeader.h"
#include "ImageFailure.h"
#include "app/Job.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

// TIFF files as cameras, scanners and image programs write them, through libtiff: every depth
// from 1 to 32 bits a sample (and floating point), chunky or planar, in strips or tiles, grey, RGB,
// palette, CMYK, CIELab, YCbCr and the other kinds libtiff reads. Only the first image of the
// file is read; its orientation tag is not applied (that is the caller's business, as for Exif).
// libtiff says nothing on the standard streams: the caller tells the user why.

// Whether data starts as a TIFF file (classic or BigTIFF).
bool LooksLikeTiff(const QByteArray& data);

using TiffHeader = DecoderHeader;

// The size of the first image, read from its directory only.
TiffHeader ReadTiffHeader(const QByteArray& data);

// The first image as Format_RGB888 in sRGB: deeper samples reduced to 8 bits, an embedded ICC
// profile applied (RGB and CMYK), CIELab converted, transparency shown on white. A null image
// (and *failure, when given) when it cannot be decoded whole: no pixel that the file does not
// hold is ever made up. A cancel requested through status stops the decode between two bands of
// rows (ImageFailure::Cancelled).
QImage DecodeTiff(const QByteArray& data, ImageFailure* failure = nullptr, const WorkerStatusFlag* status = nullptr);
