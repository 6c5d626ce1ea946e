// Feeds arbitrary bytes to the stored-image check, as a whole file and as the first part of a
// larger one; it must read only inside the data and report a JPEG as fit only when the frame
// and our header say so.
#include "imaging/ImageHeader.h"
#include "imaging/StoredImageCheck.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const JobMessages whole = CheckStoredImage(bytes, bytes.size());
    CheckStoredImage(bytes, bytes.size() + 1);
    if (whole.isEmpty()) {
        const ImageHeader header = ReadImageHeader(bytes);
        if (!header.valid || header.frameMarker != 0xC0 || header.precision != 8 || header.components != 3
            || !FitsProjector(header.width, header.height) || !bytes.endsWith("\xFF\xD9"))
            std::abort();
    }
    return 0;
}
