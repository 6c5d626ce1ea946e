// Arbitrary bytes as the image and as the thumbnail of an Exif header.
#include "imaging/ExifHeaderWriter.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool withStart = data[0] & 1;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QByteArray out;
    CopyJpegSegments(out, bytes, withStart);
    // Every copied byte comes from the source: the output cannot outgrow what the four table
    // scans and the final scan can take from it.
    if (out.size() > 5 * bytes.size() + 2)
        std::abort();

    bool ok = false;
    const QByteArray file = BuildExifJpeg(bytes, bytes, 1024, 768, 1, &ok, QDateTime());
    if (ok) {
        const int app1 = (uchar(file[4]) << 8) | uchar(file[5]);
        const quint32 t = quint32(uchar(file[392])) | quint32(uchar(file[393])) << 8
            | quint32(uchar(file[394])) << 16 | quint32(uchar(file[395])) << 24;
        if (file.size() < ExifHeaderSize || app1 != int(412 + t) || ExifHeaderSize + qsizetype(t) > file.size())
            std::abort();
    }
    return 0;
}
