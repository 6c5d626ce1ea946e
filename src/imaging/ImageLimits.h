#pragma once

#include <QtGlobal>

// An image file of this size or more is never put into a presentation: the projector refuses it.
inline constexpr qint64 MaxImageFileSize = 6 * 1024 * 1024;

// A presentation holds at most this many images: the projector plays no more.
inline constexpr int MaxImages = 500;

// One pixel limit for every format: a camera photo has far fewer (a 100 MP medium-format back
// stays below it), while a picture of more would take gigabytes to decode.
inline constexpr qint64 MaxImagePixels = 120'000'000;
// Neither side may be longer (JPEG's own limit is 65500).
inline constexpr int MaxImageSide = 65535;

inline constexpr qint64 MaxHeifPixels = MaxImagePixels;
