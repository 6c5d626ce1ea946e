#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// A thumbnail of an image file that fits in box, keeping the proportions. Uses the embedded
// Exif thumbnail of a JPEG when it has one that fills the box, otherwise decodes the file shrunk (JPEG is shrunk
// while it is decoded). A null image when the file cannot be read. Safe on any thread.
QImage MakeThumbnailImage(const QString& path, QSize box);
