#include "ImageEffects.h"

#include "ImageResampler.h"
#include "JpegEncoder.h"

#include <QTransform>

namespace {

struct Turn {
    int clockwise;   // quarter turns
    bool mirrorLeftRight;
    bool mirrorTopBottom;
};

// Exif orientations 2..8: what turns the stored pixels into the picture as it was taken. The
// mirror is applied before the quarter turn clockwise.
constexpr Turn Turns[] = {
    {0, true, false},   // 2
    {0, true, true},    // 3
    {0, false, true},   // 4
    {1, false, true},   // 5
    {1, false, false},  // 6
    {1, true, false},   // 7
    {1, true, true},    // 8
};

} // namespace

QImage ConvertTo24Bits(QImage image)
{
    if (image.isNull() || image.depth() == 24)
        return image;
    return ToSrgb24Bits(image);
}

QImage ResizeImage(QImage image, int width, int height)
{
    if (image.isNull() || width < 1 || height < 1)
        return image;
    QImage resized = ResampleImage(image, QSize(width, height));
    return resized.isNull() ? image : resized;
}

QImage TurnUpright(QImage image, int orientation)
{
    if (image.isNull() || orientation < 2 || orientation > 8)
        return image;
    const Turn& t = Turns[orientation - 2];
    if (t.mirrorLeftRight || t.mirrorTopBottom)
        image = std::move(image).mirrored(t.mirrorLeftRight, t.mirrorTopBottom);
    // Screen coordinates point down, so a positive QTransform angle turns clockwise; a quarter
    // turn moves pixels exactly.
    if (t.clockwise)
        image = image.transformed(QTransform().rotate(90.0 * t.clockwise), Qt::FastTransformation);
    return image;
}
