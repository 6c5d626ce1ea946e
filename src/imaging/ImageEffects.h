#pragma once

#include <QImage>

// What happens to a decoded picture on its way to the projector, one value in, one value out.
// Each takes the picture by value: a caller that moves it in lets the step work without a copy
// where it can.

// The picture at 24 bits per pixel in sRGB; one of 24 bits already comes back as it is. A null
// image when the picture is null or the conversion fails (the caller drops the picture).
QImage ConvertTo24Bits(QImage image);

// The picture resized to width x height with a sharp filter. A size below 1 or a failed resize
// gives the picture back unchanged: the caller goes on with the picture it had.
QImage ResizeImage(QImage image, int width, int height);

// The picture as it was taken, for Exif orientation 2..8 (mirrored and turned); any other value
// gives it back unchanged.
QImage TurnUpright(QImage image, int orientation);
