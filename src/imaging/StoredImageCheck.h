#pragma once

#include "app/JobMessage.h"

#include <QByteArray>

// What the projector needs of every image file of a stored presentation, checked on the file's
// own bytes: a baseline JPEG with 8-bit samples in three colour components that fits 1024 x 768
// (768 x 1024 upright), under 6 MiB, starting with our Exif header and its thumbnail, and ending
// with its end-of-image marker.

// How much of a file the check reads: far more than a file the projector could take, so that
// the frame of an oversized one is still found.
inline constexpr qint64 StoredImageReadLimit = 64 * 1024 * 1024;

// data is the file's first bytes: all of them when fileSize is at most StoredImageReadLimit,
// else the first StoredImageReadLimit. Gives each problem found as a message (1107 to 1113
// with their values); none when the image is fit to play. Reads nothing outside data.
JobMessages CheckStoredImage(const QByteArray& data, qint64 fileSize);

// Whether a JPEG of that size plays without being shrunk by the projector.
bool FitsProjector(int width, int height);
