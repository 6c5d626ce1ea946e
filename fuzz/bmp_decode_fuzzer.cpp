// Arbitrary bytes as a bitmap file straight into the bitmap decoder: every header field, palette,
// mask and run-length code, without the header check in front of it.
#include "imaging/BmpDecoder.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QImage image = DecodeBmp(bytes);
    if (image.isNull())
        return 0;
    if (image.format() != QImage::Format_RGB888 || image.width() <= 0 || image.height() <= 0
        || qint64(image.width()) * image.height() > MaxBmpPixels)
        std::abort();
    return 0;
}
