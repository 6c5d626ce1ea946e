// Arbitrary bytes as a TIFF file: the header read and the decoding must agree on the size, and a
// decoded image is always 24-bit RGB within the pixel limit.
#include "imaging/ImageLimits.h"
#include "imaging/TiffDecoder.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const TiffHeader header = ReadTiffHeader(bytes);
    const QImage image = DecodeTiff(bytes);
    if (image.isNull())
        return 0;
    if (!header.valid || image.format() != QImage::Format_RGB888 || image.width() != header.width
        || image.height() != header.height || qint64(image.width()) * image.height() > MaxImagePixels)
        std::abort();
    return 0;
}
