#pragma once

#include <QByteArray>

// The orientation (Exif's values 1..8) that a TIFF, PNG or WebP file in memory stores for its
// picture: the TIFF's own Orientation tag, the Exif data of a PNG eXIf chunk or of a WebP EXIF
// chunk. 1 when the file stores none, or stores it where it cannot be read. format is the
// format's name ("tiff", "png", "webp"); other formats give 1.
int StoredOrientation(const QByteArray& data, const QByteArray& format);

// The Orientation tag of IFD0 in TIFF data (the body of an Exif block, with or without its
// "Exif\0\0" start); 1 when absent, out of range or out of bounds.
int TiffOrientation(const QByteArray& tiff);
