#include "StoredImageCheck.h"

#include "ExifHeaderWriter.h"
#include "ImageHeader.h"
#include "ImageLimits.h"

namespace {

constexpr int NotAJpeg = 1107;
constexpr int NotBaseline = 1108;
constexpr int NotEightBitColour = 1109;
constexpr int TooBig = 1110;
constexpr int FileTooLarge = 1111;
constexpr int NoExifHeader = 1112;
constexpr int Truncated = 1113;

constexpr uchar BaselineFrame = 0xC0;
// The APP1 length without the thumbnail: everything of the header after the APP1 marker.
constexpr int App1FixedLength = ExifHeaderSize - 4;
// The smallest JPEG a thumbnail can be: its start and end markers.
constexpr int MinThumbnailSize = 4;

bool MarkerAt(const QByteArray& data, qsizetype at, uchar code)
{
    return at >= 0 && at + 2 <= data.size() && uchar(data[at]) == 0xFF && uchar(data[at + 1]) == code;
}

// The header our writer makes for an image of this size, compared byte for byte; only the
// moment in DateTime may differ. The thumbnail must lie whole inside the APP1 segment.
bool HasOurExifHeader(const QByteArray& data, int width, int height)
{
    if (data.size() < ExifHeaderSize + MinThumbnailSize)
        return false;
    const int app1Length = uchar(data[4]) << 8 | uchar(data[5]);
    const qsizetype thumbnailSize = app1Length - App1FixedLength;
    if (thumbnailSize < MinThumbnailSize || ExifHeaderSize + thumbnailSize > data.size())
        return false;
    const QByteArray expected = ExifHeaderBytes(width, height, 1, thumbnailSize, QDateTime());
    if (expected.size() != ExifHeaderSize)
        return false;
    for (qsizetype i = 0; i < ExifHeaderSize; ++i) {
        const bool inDateTime = i >= ExifDateTimeOffset && i < ExifDateTimeOffset + ExifDateTimeSize - 1;
        if (!inDateTime && data[i] != expected[i])
            return false;
    }
    return MarkerAt(data, ExifHeaderSize, 0xD8) && MarkerAt(data, ExifHeaderSize + thumbnailSize - 2, 0xD9);
}

} // namespace

bool FitsProjector(int width, int height)
{
    return (width <= 1024 && height <= 768) || (width <= 768 && height <= 1024);
}

JobMessages CheckStoredImage(const QByteArray& data, qint64 fileSize)
{
    JobMessages problems;
    if (fileSize >= MaxImageFileSize)
        problems.append(JobMessage{FileTooLarge, {fileSize}});
    if (!MarkerAt(data, 0, 0xD8)) {
        problems.append(JobMessage{NotAJpeg, {}});
        return problems;
    }
    const ImageHeader header = ReadImageHeader(data);
    if (!header.valid) {
        problems.append(JobMessage{NotAJpeg, {}});
        return problems;
    }
    if (header.frameMarker != BaselineFrame)
        problems.append(JobMessage{NotBaseline, {}});
    if (header.precision != 8 || header.components != 3)
        problems.append(JobMessage{NotEightBitColour, {int(header.precision), int(header.components)}});
    if (!FitsProjector(header.width, header.height))
        problems.append(JobMessage{TooBig, {header.width, header.height}});
    if (!HasOurExifHeader(data, header.width, header.height))
        problems.append(JobMessage{NoExifHeader, {}});
    // A file cut short (a medium pulled while it was written) has lost its end marker.
    if (fileSize == data.size() && !data.endsWith(QByteArrayLiteral("\xFF\xD9")))
        problems.append(JobMessage{Truncated, {}});
    return problems;
}
