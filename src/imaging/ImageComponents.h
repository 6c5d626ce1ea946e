#pragma once

#include "CIkCommon.h"
#include "CIkEffect.h"
#include "CIkFile.h"

#include <QString>

// The three image components a worker uses together, and the steps built from them that the
// add-images job and the slide conversion share. One image at a time is held in the file
// component's ImageHandle; whatever is still held when this object goes away is released.
class ImageComponents {
public:
    ImageComponents() = default;
    ImageComponents(const ImageComponents&) = delete;
    ImageComponents& operator=(const ImageComponents&) = delete;
    ~ImageComponents();

    CIkFile& File() { return m_file; }
    CIkEffect& Effect() { return m_effect; }
    CIkCommon& Common() { return m_common; }

    // The effect's result becomes the held image; the image held until now is released.
    void ReplaceWithResult();
    // Brings the held image to 24 bits per pixel (sRGB). On failure the held image is released
    // and false returned.
    bool ConvertTo24Bits();
    void ResizeImage(qint32 width, qint32 height);
    // Turns the held image upright for Exif orientation 2..8 (1 and others: unchanged).
    void TurnUpright(int orientation);
    // Releases the held image; ImageHandle becomes 0.
    void ReleaseHeldImage();

private:
    CIkFile m_file;
    CIkEffect m_effect;
    CIkCommon m_common;
};
