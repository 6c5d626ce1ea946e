/*
 * Builds a Little CMS transform from an embedded profile to 8-bit sRGB and runs pixel rows through
 * it. Both users, the in-place RGB conversion and the CMYK class, get their transform from
 * MakeTransform, where null means the profile cannot be used.
 */
#include "IccTransform.h"

#include <lcms2.h>

#include <limits>
#include <vector>

namespace {

// A transform from the profile (of the colour model expected) to sRGB, or nullptr.
cmsHTRANSFORM MakeTransform(const QByteArray& profile, cmsColorSpaceSignature model,
                            cmsUInt32Number inputFormat)
{
    // Little CMS takes the length as 32 bits, so a larger size would be cut short by the cast
    // below.
    if (profile.isEmpty() || profile.size() > std::numeric_limits<cmsUInt32Number>::max())
        return nullptr;
    cmsHPROFILE source = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    if (!source)
        return nullptr;
    cmsHTRANSFORM transform = nullptr;
    // The profile's model must match inputFormat, which fixes how many bytes each pixel has.
    if (cmsGetColorSpace(source) == model) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        if (srgb) {
            transform = cmsCreateTransform(source, inputFormat, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
            // The finished transform no longer needs either profile, so both are closed here.
            cmsCloseProfile(srgb);
        }
    }
    cmsCloseProfile(source);
    return transform;
}

} // namespace

bool ApplyRgbProfile(QImage& image, const QByteArray& profile)
{
    if (image.format() != QImage::Format_RGB888)
        return false;
    cmsHTRANSFORM transform = MakeTransform(profile, cmsSigRgbData, TYPE_RGB_8);
    if (!transform)
        return false;
    // Holds pixels without the scan line's padding: 5 pixels make 15 bytes, while the line takes
    // 16.
    std::vector<uchar> row(size_t(image.width()) * 3);
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        cmsDoTransform(transform, line, row.data(), cmsUInt32Number(image.width()));
        std::copy(row.begin(), row.end(), line);
    }
    cmsDeleteTransform(transform);
    return true;
}

CmykTransform::CmykTransform(const QByteArray& profile, bool inverted)
    : m_transform(MakeTransform(profile, cmsSigCmykData, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8))
{
}

CmykTransform::~CmykTransform()
{
    if (m_transform)
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_transform));
}

// Needs IsValid() to be true, since the handle is not checked here; reads 4 * width bytes and
// writes 3 * width.
void CmykTransform::Convert(const uchar* cmyk, uchar* rgb, int width) const
{
    cmsDoTransform(static_cast<cmsHTRANSFORM>(m_transform), cmyk, rgb, cmsUInt32Number(width));
}
