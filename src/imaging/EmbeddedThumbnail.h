#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The JPEG thumbnail a camera or this program stores in a JPEG's Exif header (the second image
// file directory), or an empty array when there is none. Reads only inside the given bytes.
QByteArray FindEmbeddedThumbnail(QByteArrayView jpeg);
