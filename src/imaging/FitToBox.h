#pragma once

#include <QSize>

// The two boxes every image is fitted to: a slide (1024 x 768, or 768 x 1024 for an image
// taller than wide) and a thumbnail (160 x 160).
enum class FitMode { Image, Thumbnail };

// Scales (width, height) so that the image fills its box: larger images shrink and smaller ones
// grow until one side meets the box exactly. Both values are replaced by whole numbers.
// Single-precision on purpose: the sizes written into stored presentations were always computed
// that way, and the rounding decides e.g. 683 rather than 682 for a 3000 x 2000 photo.
// Neither side ever comes out as 0: a 5000 x 10 strip becomes 1024 x 2 and its thumbnail 160 x 1.
void FitToBox(float& width, float& height, FitMode mode);

// The same for integer sizes.
QSize FitToBox(QSize size, FitMode mode);
