#pragma once

#include <QtGlobal>

// The effect component: colour depth, resize, rotate and mirror. Each effect reads SourceImage
// and puts a new image into ResultImage; the source stays held until the caller releases it.
class CIkEffect {
public:
    void SetSourceImage(qint32 handle) { m_source = handle; }
    void SetEffectMode(qint32 mode) { m_effectMode = mode; }   // written before each Resize; unused

    // Brings SourceImage to 24 bits per pixel in sRGB. False (and no result) when there is no
    // source or the conversion fails.
    bool ConvertColorDepth(qint16 depth, bool dither, bool grayscale, qint16 colours);

    // Resizes SourceImage to width x height with a sharp filter. On failure (no source, a
    // size below 1) the result is an unchanged copy, so a caller that does not look at the
    // answer still holds an image.
    bool Resize(qint32 width, qint32 height, bool smooth);

    // Mirrors (left-right, top-bottom) first, then rotates by angle hundredths of a degree,
    // negative clockwise. Quarter turns are exact. The remaining arguments are always 0.
    bool RotateFlip(qint32 angle, bool mirrorLeftRight, bool mirrorTopBottom, bool reserved1 = false,
                    qint16 reserved2 = 0, qint16 reserved3 = 0, qint16 reserved4 = 0,
                    bool reserved5 = false, bool reserved6 = false);

    qint32 ResultImage() const { return m_result; }

private:
    qint32 m_source = 0;
    qint32 m_result = 0;
    qint32 m_effectMode = 0;
};
