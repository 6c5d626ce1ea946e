#include "ImageBands.h"

#include <QColorTransform>

#include <algorithm>
#include <cstring>

namespace {

// Qt splits a conversion once the image holds two blocks of 64 KiB (counted in pixels or in
// bytes, depending on the conversion); a band never holds more than one, before or after.
constexpr qsizetype BandBytes = 64 * 1024;

int BandRows(qsizetype bytesPerLine, qsizetype otherBytesPerLine)
{
    const qsizetype widest = std::max<qsizetype>({bytesPerLine, otherBytesPerLine, 1});
    return int(std::max<qsizetype>(1, BandBytes / widest));
}

// Rows first .. first + rows - 1 of image, sharing its pixels.
QImage ReadBand(const QImage& image, int first, int rows)
{
    QImage band(image.constScanLine(first), image.width(), rows, image.bytesPerLine(), image.format());
    if (image.colorCount() > 0)
        band.setColorTable(image.colorTable());
    return band;
}

QImage WriteBand(QImage& image, int first, int rows)
{
    return QImage(image.scanLine(first), image.width(), rows, image.bytesPerLine(), image.format());
}

// An image of image's size in format, with its colour space and resolution; null without memory.
QImage BlankLike(const QImage& image, QImage::Format format)
{
    QImage blank(image.size(), format);
    if (blank.isNull())
        return blank;
    blank.setColorSpace(image.colorSpace());
    blank.setDotsPerMeterX(image.dotsPerMeterX());
    blank.setDotsPerMeterY(image.dotsPerMeterY());
    return blank;
}

bool IsIndexed(QImage::Format format)
{
    return format == QImage::Format_Indexed8 || format == QImage::Format_Mono
        || format == QImage::Format_MonoLSB;
}

} // namespace

QImage ConvertedInBands(const QImage& image, QImage::Format format)
{
    if (image.isNull() || image.format() == format)
        return image;
    // An indexed result needs one colour table for the whole image.
    if (IsIndexed(format))
        return image.convertToFormat(format);
    QImage result = BlankLike(image, format);
    if (result.isNull())
        return {};
    const int rows = BandRows(image.bytesPerLine(), result.bytesPerLine());
    for (int first = 0; first < image.height(); first += rows) {
        const int count = std::min(rows, image.height() - first);
        const QImage band = ReadBand(image, first, count).convertToFormat(format);
        if (band.isNull())
            return {};
        const size_t bytes = size_t(std::min(band.bytesPerLine(), result.bytesPerLine()));
        for (int row = 0; row < count; ++row)
            std::memcpy(result.scanLine(first + row), band.constScanLine(row), bytes);
    }
    return result;
}

bool ConvertColourSpaceInBands(QImage& image, const QColorSpace& space)
{
    if (image.isNull() || !image.colorSpace().isValid() || !space.isValid())
        return false;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        return false;
    if (image.colorSpace() == space)
        return true;
    const QColorTransform transform = image.colorSpace().transformationToColorSpace(space);
    if (!image.bits())   // a shared image is copied once here; out of memory leaves null
        return false;
    const int rows = BandRows(image.bytesPerLine(), 0);
    for (int first = 0; first < image.height(); first += rows) {
        // The band writes into the image's own pixels.
        QImage band = WriteBand(image, first, std::min(rows, image.height() - first));
        band.applyColorTransform(transform);
    }
    image.setColorSpace(space);
    return true;
}

QImage FlattenedOnWhite(const QImage& image)
{
    if (image.isNull() || !image.hasAlphaChannel())
        return image;
    QImage flat = BlankLike(image, QImage::Format_RGB32);
    if (flat.isNull())
        return flat;
    const int rows = BandRows(image.bytesPerLine(), flat.bytesPerLine());
    for (int first = 0; first < image.height(); first += rows) {
        const int count = std::min(rows, image.height() - first);
        const QImage band = image.format() == QImage::Format_ARGB32_Premultiplied
            ? ReadBand(image, first, count)
            : ReadBand(image, first, count).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (band.isNull())
            return {};
        for (int row = 0; row < count; ++row) {
            const QRgb* in = reinterpret_cast<const QRgb*>(band.constScanLine(row));
            QRgb* out = reinterpret_cast<QRgb*>(flat.scanLine(first + row));
            for (int x = 0; x < image.width(); ++x) {
                const int white = (255 * (255 - qAlpha(in[x])) + 127) / 255;
                out[x] = qRgb(qRed(in[x]) + white, qGreen(in[x]) + white, qBlue(in[x]) + white);
            }
        }
    }
    return flat;
}
