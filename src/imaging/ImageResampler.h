#pragma once

#include <QImage>
#include <QSize>

// Resizes with a Lanczos-3 filter (separable, a row at a time, so it needs one row of extra
// memory). Plain smooth scaling after a shrinking JPEG decode leaves photos visibly soft; this
// keeps them as sharp as a full-resolution resize would. Takes RGB888 or Grayscale8 and gives
// the same format; other formats are converted to RGB888 first.
QImage ResampleImage(const QImage& image, QSize size);
