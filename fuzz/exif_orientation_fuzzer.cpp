// Arbitrary bytes as the start of a JPEG file whose Exif orientation is looked for.
#include "imaging/JpegSegments.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const ExifOrientation r = ReadExifOrientation(bytes);
    if (r.status == ExifOrientation::Status::Found && (r.value < 0 || r.value > 255))
        std::abort();
    if (r.status != ExifOrientation::Status::Unreadable && r.reportFailure)
        std::abort();
    return 0;
}
