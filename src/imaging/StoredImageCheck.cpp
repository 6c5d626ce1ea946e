#include "StoredImageCheck.h"

#include "ExifHeaderWriter.h"
#include "ImageHeader.h"
#include "ImageLimits.h"
#include "app/MessageNumbers.h"

namespace {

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

// Where the image's end-of-image marker ends, found by walking its segments and the coded data
// of its scans (in which FF is followed by 00 or a restart marker only); -1 when the data ends
// first.
qsizetype JpegEnd(const QByteArray& data)
{
    const qsizetype n = data.size();
    qsizetype at = 2;
    while (at + 4 <= n) {
        if (uchar(data[at]) != 0xFF)
            return -1;
        const uchar marker = uchar(data[at + 1]);
        if (marker == 0xFF) {   // fill byte before a marker
            ++at;
            continue;
        }
        if (marker == 0xD9)
            return at + 2;
        const qsizetype length = uchar(data[at + 2]) << 8 | uchar(data[at + 3]);
        if (length < 2)
            return -1;
        at += 2 + length;
        if (marker != 0xDA)
            continue;
        while (at + 1 < n && !(uchar(data[at]) == 0xFF && uchar(data[at + 1]) != 0
                               && (uchar(data[at + 1]) < 0xD0 || uchar(data[at + 1]) > 0xD7)))
            ++at;
    }
    return at + 2 <= n && MarkerAt(data, at, 0xD9) ? at + 2 : -1;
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
        problems.append(JobMessage{Msg::StoredFileTooLarge, {fileSize}});
    if (!MarkerAt(data, 0, 0xD8)) {
        problems.append(JobMessage{Msg::NotAJpeg, {}});
        return problems;
    }
    const ImageHeader header = ReadImageHeader(data);
    if (!header.valid) {
        problems.append(JobMessage{Msg::NotAJpeg, {}});
        return problems;
    }
    if (header.frameMarker != BaselineFrame)
        problems.append(JobMessage{Msg::NotBaseline, {}});
    if (header.precision != 8 || header.components != 3)
        problems.append(JobMessage{Msg::NotEightBitColour, {int(header.precision), int(header.components)}});
    if (!FitsProjector(header.width, header.height))
        problems.append(JobMessage{Msg::SizeDoesNotFit, {header.width, header.height}});
    if (!HasOurExifHeader(data, header.width, header.height))
        problems.append(JobMessage{Msg::NoExifHeader, {}});
    // A file cut short (a medium pulled while it was written) has lost its end marker; one that
    // goes on after it carries bytes that are no part of the image.
    if (fileSize == data.size() && !data.endsWith(QByteArrayLiteral("\xFF\xD9"))) {
        const qsizetype end = JpegEnd(data);
        if (end > 0 && end < data.size())
            problems.append(JobMessage{Msg::TrailingBytes, {fileSize - end}});
        else
            problems.append(JobMessage{Msg::CutShort, {}});
    }
    return problems;
}
