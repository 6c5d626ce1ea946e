#pragma once

#include "DecoderHeader.h"
#include "ImageFailure.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

// WebP pictures through libwebp: lossy and lossless, with or without transparency, and the first
// frame of an animation. The Exif orientation is not applied (that is the caller's business).

// Whether data starts as a WebP file (a RIFF file of form WEBP).
bool LooksLikeWebp(const QByteArray& data);

// The size is the canvas's, for an animation.
struct WebpHeader : DecoderHeader {
    bool animated = false;
};

WebpHeader ReadWebpHeader(const QByteArray& data);

// The picture (an animation's first frame on its canvas) as Format_RGB888 in sRGB: an embedded
// ICC profile applied, transparency shown on white. A still picture larger than twice
// minimumSize comes shrunk by the decoder by a power of two (up to 8), never below minimumSize.
// A null image (and *failure, when given) when it cannot be decoded whole.
QImage DecodeWebp(const QByteArray& data, QSize minimumSize = QSize(), ImageFailure* failure = nullptr);
