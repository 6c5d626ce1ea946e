// Arbitrary bytes as a WebP file: the header read and the decoding must agree on the size, and a
// decoded image is always 24-bit RGB; decoded for a small box, it may shrink by a power of two but
// never below the box.
#include "DecodedPictureChecks.h"
#include "imaging/ImageLimits.h"
#include "imaging/WebpDecoder.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const WebpHeader header = ReadWebpHeader(bytes);
    CheckDecoded(DecodeWebp(bytes), header, MaxImagePixels);
    const QSize box(4, 3);
    CheckShrunk(DecodeWebp(bytes, box), header, box);
    return 0;
}
