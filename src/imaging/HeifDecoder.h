#pragma once

#include "imaging/ImageFailure.h"
#include "imaging/ImageLimits.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

struct heif_decoder_plugin;

// HEIF photos (HEVC-coded, as phones take them) and AVIF, through libheif.

// The primary image of a HEIF or AVIF file in memory: its size as shown (after the file's
// rotation, mirroring and crop) and the format's name, "heif" or "avif". valid is false for
// anything else, and for an image beyond the limits.
struct HeifHeader {
    bool valid = false;
    int width = 0;
    int height = 0;
    QByteArray format;
    int bitDepth = 0;   // of the primary image's luma samples
    // Why not valid: NotAnImage for a file that is no HEIF at all, HeifKindUnsupported for one
    // this libheif has no decoder for, else Damaged or TooManyPixels.
    ImageFailure failure = ImageFailure::NotAnImage;
};
HeifHeader ReadHeifHeader(const QByteArray& data);

// The primary image as Format_RGB888 in sRGB: the file's transformations applied (its Exif
// orientation is not: that describes the coded image before them), deeper samples reduced to
// 8 bits, an ICC or nclx colour profile applied, transparency shown on white. A null image
// when it cannot be decoded or memory runs out. A photo larger than twice minimumSize
// comes shrunk by a power of two, never below minimumSize (as a JPEG's decoder does).
QImage DecodeHeif(const QByteArray& data, QSize minimumSize = QSize());

// The same with hevcDecoder and av1Decoder in place of libavcodec's for HEVC and AV1 pictures
// (nullptr: libheif's own decoders alone). A picture they cannot decode is decoded again by
// libheif's own.
QImage DecodeHeifWith(const QByteArray& data, QSize minimumSize, const heif_decoder_plugin* hevcDecoder,
                      const heif_decoder_plugin* av1Decoder = nullptr);
