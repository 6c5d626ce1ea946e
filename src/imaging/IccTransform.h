#pragma once

#include <QByteArray>
#include <QImage>

#include <memory>

// Brings pixels described by an embedded ICC profile to sRGB (Little CMS, perceptual intent).
// The projector knows only sRGB, so a profile is applied, never copied. A profile that cannot
// be read, or that describes another colour model than the pixels, is ignored: the pixels stay
// as they are, which is what a viewer without colour management shows.

// Converts an RGB888 image in place; false (and the image unchanged) when the profile is not
// a usable RGB profile.
bool ApplyRgbProfile(QImage& image, const QByteArray& profile);

// Converts rows of CMYK samples (4 bytes a pixel) to RGB888 through a printing profile.
// inverted: the samples are stored as 255 minus the ink (Adobe's CMYK and YCCK JPEGs).
class CmykTransform {
public:
    CmykTransform(const QByteArray& profile, bool inverted);
    ~CmykTransform();
    CmykTransform(const CmykTransform&) = delete;
    CmykTransform& operator=(const CmykTransform&) = delete;

    bool IsValid() const { return m_transform != nullptr; }
    void Convert(const uchar* cmyk, uchar* rgb, int width) const;

private:
    void* m_transform = nullptr;
};
