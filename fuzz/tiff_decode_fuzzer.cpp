// Arbitrary bytes as a TIFF file: the header read and the decoding must agree on the size, and a
// decoded image is always 24-bit RGB within the pixel limit.
#include "DecodedPictureChecks.h"
#include "imaging/ImageLimits.h"
#include "imaging/TiffDecoder.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const TiffHeader header = ReadTiffHeader(bytes);
    CheckDecoded(DecodeTiff(bytes), header, MaxImagePixels);
    return 0;
}
