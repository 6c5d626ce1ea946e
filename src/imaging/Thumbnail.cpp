/*
 * Scales an image to thumbnail size and encodes that result as JPEG for embedding; a null image
 * stays null.
 */
#include "Thumbnail.h"

#include "FitToBox.h"
#include "ImageResampler.h"
#include "JpegEncoder.h"

QImage MakeThumbnail(const QImage& image)
{
    if (image.isNull())
        return {};
    return ResampleImage(image, FitToBox(image.size(), FitMode::Thumbnail));
}

QByteArray MakeThumbnailJpeg(const QImage& image)
{
    return EncodeJpeg(MakeThumbnail(image), ThumbnailQuality);
}
