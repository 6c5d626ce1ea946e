// Arbitrary bytes as a HEIF or AVIF file: the header read and the decoding must agree on the
// size, and a decoded image is always 24-bit RGB; decoded for a small box, it may shrink by a
// power of two but never below the box.
#include "imaging/HeifDecoder.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const HeifHeader header = ReadHeifHeader(bytes);
    if (!header.valid)
        return 0;
    if (header.width <= 0 || header.height <= 0 || qint64(header.width) * header.height > MaxHeifPixels)
        std::abort();
    const QImage image = DecodeHeif(bytes);
    if (!image.isNull()
        && (image.format() != QImage::Format_RGB888 || image.width() != header.width || image.height() != header.height))
        std::abort();
    const QSize box(4, 3);
    const QImage shrunk = DecodeHeif(bytes, box);
    if (!shrunk.isNull()) {
        const bool reduced = shrunk.width() != header.width || shrunk.height() != header.height;
        if (shrunk.format() != QImage::Format_RGB888 || shrunk.width() > header.width
            || shrunk.height() > header.height || (reduced && (shrunk.width() < box.width() || shrunk.height() < box.height())))
            std::abort();
    }
    return 0;
}
