#pragma once

#include <QtGlobal>

// An image file of this size or more is never put into a presentation: the projector refuses it.
inline constexpr qint64 MaxImageFileSize = 6 * 1024 * 1024;

// A presentation holds at most this many images: the projector plays no more.
inline constexpr int MaxImages = 500;

// Pixel limit of a HEIF image, as for the other formats: a photo has far fewer.
inline constexpr qint64 MaxHeifPixels = 120'000'000;
