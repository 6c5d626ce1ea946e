// Arbitrary bytes as a WebP file: the header read and the decoding must agree on the size, and a
// decoded image is always 24-bit RGB; decoded for a small box, it may shrink by a power of two but
// never below the box.
#include "imaging/ImageLimits.h"
#include "imaging/WebpDecoder.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const WebpHeader header = ReadWebpHeader(bytes);
    const QImage image = DecodeWebp(bytes);
    if (!image.isNull()
        && (!header.valid || image.format() != QImage::Format_RGB888 || image.width() != header.width
            || image.height() != header.height || qint64(image.width()) * image.height() > MaxImagePixels))
        std::abort();
    const QSize box(4, 3);
    const QImage shrunk = DecodeWebp(bytes, box);
    if (!shrunk.isNull()) {
        const bool reduced = shrunk.width() != header.width || shrunk.height() != header.height;
        if (!header.valid || shrunk.format() != QImage::Format_RGB888 || shrunk.width() > header.width
            || shrunk.height() > header.height || (reduced && (shrunk.width() < box.width() || shrunk.height() < box.height())))
            std::abort();
    }
    return 0;
}
