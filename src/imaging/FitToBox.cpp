/*
 * Scales a size by a single ratio, which keeps its proportions, and rounds by adding a half and
 * truncating. The integer overload runs the same float steps.
 */
#include "FitToBox.h"

#include <cmath>

void FitToBox(float& width, float& height, FitMode mode)
{
    // A side of 0 (or nonsense) cannot be scaled; treat it as one pixel.
    if (!(width >= 1.0f))
        width = 1.0f;
    if (!(height >= 1.0f))
        height = 1.0f;

    const bool thumbnail = mode == FitMode::Thumbnail;
    const float longSide = thumbnail ? 160.0f : 1024.0f;
    const float shortSide = thumbnail ? 160.0f : 768.0f;

    float widthRatio;
    float heightRatio;
    if (width >= height) {
        widthRatio = width / longSide;
        heightRatio = height / shortSide;
    } else {
        widthRatio = width / shortSide;
        heightRatio = height / longSide;
    }
    // The larger ratio belongs to the side that meets the box first. For 400 x 1000 in the slide
    // box the ratios are about 0.52 and 0.98, so the height becomes 1024 and the width 409.6,
    // rounded to 410.
    const float ratio = heightRatio > widthRatio ? heightRatio : widthRatio;
    width = width / ratio + 0.5f;
    height = height / ratio + 0.5f;

    if (width >= height) {
        width = std::fmin(width, longSide);
        height = std::fmin(height, shortSide);
    } else {
        width = std::fmin(width, shortSide);
        height = std::fmin(height, longSide);
    }
    width = std::fmax(std::trunc(width), 1.0f);
    height = std::fmax(std::trunc(height), 1.0f);
}

QSize FitToBox(QSize size, FitMode mode)
{
    float width = float(size.width());
    float height = float(size.height());
    FitToBox(width, height, mode);
    return QSize(int(width), int(height));
}
