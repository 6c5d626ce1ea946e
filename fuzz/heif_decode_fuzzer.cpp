// Arbitrary bytes as a HEIF or AVIF file: the header read and the decoding must agree on the
// size, and a decoded image is always 24-bit RGB; decoded for a small box, it may shrink by a
// power of two but never below the box. The item boxes are also read on their own, before
// libheif has looked at them.
#include "DecodedPictureChecks.h"
#include "imaging/HeifDecoder.h"
#include "imaging/HeifItems.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    HeifPrimaryItemType(bytes);
    HeifGridTilesCodedSmaller(bytes);
    const HeifHeader header = ReadHeifHeader(bytes);
    if (!header.valid)
        return 0;
    if (header.width <= 0 || header.height <= 0 || qint64(header.width) * header.height > MaxHeifPixels)
        std::abort();
    CheckDecoded(DecodeHeif(bytes), header, MaxHeifPixels);
    const QSize box(4, 3);
    CheckShrunk(DecodeHeif(bytes, box), header, box);
    return 0;
}
