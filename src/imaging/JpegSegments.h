#pragma once

#include <QByteArray>
#include <QString>

// Readers of the segments at the start of a JPEG file (APP0 .. APP15 are "APPn", markers FF E0
// to FF EF). They work on bytes in memory; the path versions read the file and show the
// messages. Positions are 64-bit, so segments beyond byte 65535 are found where they are, and
// nothing is ever read past the end of the data.

struct ExifOrientation {
    enum class Status { Found, Absent, Unreadable };
    Status status = Status::Absent;
    int value = 1;               // with Found: the byte read (not range-checked)
    bool reportFailure = false;  // the failure deserves message 169 (some are silent)
};

// Walks the leading APPn segments to the first APP1 that starts with "Exif\0\0" (an XMP APP1
// may come first; stray bytes between segments are passed over), reads IFD0 in the TIFF
// data's byte order ("II*\0" little-endian, anything else big-endian) and looks for tag 0112.
// Only entries inside the APP1 segment are read. A first marker that is not APPn, or a
// non-APPn marker before the Exif APP1, is Unreadable without a message; an Exif block that
// is damaged, or data that ends first, is Unreadable with reportFailure.
ExifOrientation ReadExifOrientation(const QByteArray& data);
