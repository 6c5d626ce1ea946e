// Arbitrary bytes as a PNG file: the header read and the decoding must agree on the size, and a
// decoded image is always 24-bit RGB within the pixel limit.
#include "DecodedPictureChecks.h"
#include "imaging/ImageLimits.h"
#include "imaging/PngDecoder.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const PngHeader header = ReadPngHeader(bytes);
    CheckDecoded(DecodePng(bytes), header, MaxImagePixels);
    return 0;
}
