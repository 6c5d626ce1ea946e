#include "imaging/ThumbnailCacheFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<CachedThumbnail> entries;
    if (ParseThumbnailCache(bytes, &entries)) {
        // What was accepted writes back to the same bytes.
        if (SerializeThumbnailCache(entries) != bytes)
            __builtin_trap();
    }
    return 0;
}
