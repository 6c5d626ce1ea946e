/*
 * Runs conversion, resizing and turning on one held image, whose owning handle lives in m_file,
 * with 0 for none. Each step points m_effect at that handle, and ReplaceWithResult then swaps in
 * the new image.
 */
#include "ImageComponents.h"

#include <algorithm>

namespace {

struct Turn {
    qint32 angle;
    bool mirrorLeftRight;
    bool mirrorTopBottom;
};

// Exif orientations 2..8: what turns the stored pixels into the picture as it was taken. The
// mirror is applied before the quarter turn clockwise.
constexpr Turn Turns[] = {
    {0, true, false},       // 2
    {0, true, true},        // 3
    {0, false, true},       // 4
    {-9000, false, true},   // 5
    {-9000, false, false},  // 6
    {-9000, true, false},   // 7
    {-9000, true, true},    // 8
};

} // namespace

ImageComponents::~ImageComponents()
{
    ReleaseHeldImage();
}

void ImageComponents::ReplaceWithResult()
{
    // The image to free is the one held until now.
    m_common.SetTargetImage(m_file.ImageHandle());
    // Must come before the handle is overwritten, which would otherwise lose the old image.
    m_common.ReleaseImage();
    m_file.SetImageHandle(m_effect.ResultImage());
    // Keeps m_common from pointing at the image just released.
    m_common.SetTargetImage(m_file.ImageHandle());
}

bool ImageComponents::ConvertTo24Bits()
{
    m_common.SetTargetImage(m_file.ImageHandle());
    m_common.ReadImageInfo();
    if (m_common.BitCount() == 24)
        return true;
    m_effect.SetSourceImage(m_file.ImageHandle());
    if (!m_effect.ConvertColorDepth(24, false, false, 0)) {
        // m_common still targets the held image from the start of this method; clearing the handle
        // next stops the destructor from releasing it again.
        m_common.ReleaseImage();
        m_file.SetImageHandle(0);
        return false;
    }
    ReplaceWithResult();
    return true;
}

void ImageComponents::ResizeImage(qint32 width, qint32 height)
{
    m_effect.SetSourceImage(m_file.ImageHandle());
    m_effect.SetEffectMode(0);
    m_effect.Resize(width, height, true);
    ReplaceWithResult();
}

void ImageComponents::TurnUpright(int orientation)
{
    if (orientation < 2 || orientation > 8)
        return;
    // The table starts at orientation 2, so 6 reads Turns[4], a quarter turn without mirroring.
    // Orientation 3, a half turn, is made of both mirrors at angle 0.
    const Turn& t = Turns[orientation - 2];
    m_effect.SetSourceImage(m_file.ImageHandle());
    m_effect.RotateFlip(t.angle, t.mirrorLeftRight, t.mirrorTopBottom, false, 0, 0, 0, false, false);
    ReplaceWithResult();
}

void ImageComponents::ReleaseHeldImage()
{
    // Makes a repeated call harmless, such as the destructor's after a failed ConvertTo24Bits.
    if (m_file.ImageHandle() == 0)
        return;
    m_common.SetTargetImage(m_file.ImageHandle());
    m_common.ReleaseImage();
    m_file.SetImageHandle(0);
}
