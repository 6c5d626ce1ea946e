#include "imaging/EmbeddedThumbnail.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray thumbnail =
        FindEmbeddedThumbnail(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    // Whatever is found must lie inside the input.
    if (thumbnail.size() > qsizetype(size))
        __builtin_trap();
    return 0;
}
