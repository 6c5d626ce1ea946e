// Arbitrary bytes as a JPEG whose leading APPn segments are cut off.
#include "imaging/JpegSegments.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const StrippedJpeg r = StripLeadingAppSegments(bytes);
    if (!r.ok)
        return 0;
    // What is kept is the end of the data, starting at a marker that is not APPn.
    if (r.kept.size() < 2 || r.kept.size() > bytes.size() - 2 || !bytes.endsWith(r.kept))
        std::abort();
    if (uchar(r.kept[0]) == 0xFF && (uchar(r.kept[1]) & 0xF0) == 0xE0)
        std::abort();
    return 0;
}
