#include "ThumbnailImage.h"

#include "EmbeddedThumbnail.h"
#include "ImageBands.h"
#include "ImageResampler.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>

namespace {

// The Exif header of a JPEG sits in its first segment, at most 64 KiB long.
constexpr qint64 HeaderReadSize = 70 * 1024;

// The tighter side sets the scale, and nothing is enlarged. For a 160 x 160 box, 4000 x 3000 gives
// scale 0.04 and 160 x 120; 5000 x 10 gives 160 x 1, since the height would otherwise round to 0.
QSize FitInto(QSize size, QSize box)
{
    if (size.isEmpty())
        return {};
    const double scale = std::min(double(box.width()) / size.width(), double(box.height()) / size.height());
    if (scale >= 1.0)
        return size;
    return QSize(std::max(1, int(size.width() * scale + 0.5)), std::max(1, int(size.height() * scale + 0.5)));
}

QImage Shrunk(QImage image, QSize box)
{
    if (image.isNull())
        return image;
    const QSize target = FitInto(image.size(), box);
    if (target != image.size())
        image = ResampleImage(image, target);
    return ConvertedInBands(image, QImage::Format_RGB32);
}

QImage FromEmbedded(const QByteArray& head, QSize box)
{
    const QByteArray thumbnail = FindEmbeddedThumbnail(head);
    if (thumbnail.isEmpty())
        return {};
    QImage image;
    if (!image.loadFromData(thumbnail, "JPEG"))
        return {};
    // One smaller than the box (the 160 x 120 of a slide, asked for at a screen scale of 2)
    // would be blown up and look soft: the image itself is shrunk instead.
    if (image.width() < box.width() && image.height() < box.height())
        return {};
    return Shrunk(image, box);
}

} // namespace

QImage MakeThumbnailImage(const QString& path, QSize box)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(HeaderReadSize);
    if (QImage embedded = FromEmbedded(head, box); !embedded.isNull())
        return embedded;
    // Reading the head moved the position; the decoder has to start at the first byte.
    file.seek(0);
    QImageReader reader(&file);
    reader.setAutoTransform(false);
    const QSize full = reader.size();
    if (full.isValid() && reader.format() == "jpeg") {
        // libjpeg shrinks by 1/2, 1/4 or 1/8 while it decodes: far less work than a full decode.
        reader.setScaledSize(FitInto(full, box));
    }
    return Shrunk(reader.read(), box);
}
