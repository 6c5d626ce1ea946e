#pragma once

#include <QByteArray>
#include <QImage>

// The thumbnail embedded in every image file: the image fitted to a 160 x 160 box.
// Made from the finished image while it is still in memory, not by decoding the file again.
QImage MakeThumbnail(const QImage& image);

// The thumbnail encoded as the header embeds it: JPEG at quality 100.
QByteArray MakeThumbnailJpeg(const QImage& image);

inline constexpr int ThumbnailQuality = 100;
