// Arbitrary bytes as a TIFF, PNG or WebP whose orientation is read: always 1..8, never a read
// outside the data.
#include "imaging/StoredOrientation.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const char* const formats[] = {"tiff", "png", "webp"};
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const int orientation = StoredOrientation(bytes, formats[data[0] % 3]);
    if (orientation < 1 || orientation > 8)
        std::abort();
    return 0;
}
