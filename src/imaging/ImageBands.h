#pragma once

#include <QColorSpace>
#include <QImage>

// Format and colour conversions of whole images, done band by band on the calling thread.
//
// QImage hands the conversion of a large image to Qt's global thread pool. Our images are
// already worked on by one thread per core, so that only crowds the cores, and the hand-over
// goes through locks the sanitizers cannot see. Each band here is too small for Qt to split,
// and is converted while it is still in the cache.

// image in format; a null image when memory runs out.
QImage ConvertedInBands(const QImage& image, QImage::Format format);

// Applies the image's own colour space to its pixels, which end up in space. The image must be
// Format_RGB32 or Format_ARGB32 with a valid colour space. False when memory runs out.
bool ConvertColourSpaceInBands(QImage& image, const QColorSpace& space);

// What an image with transparency looks like on a white page, as Format_RGB32 with the image's
// colour space; an opaque image as it is. A null image when memory runs out.
QImage FlattenedOnWhite(const QImage& image);
