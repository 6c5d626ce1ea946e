#pragma once

#include <QtGlobal>

// The common image component: examines and frees images held in the registry.
class CIkCommon {
public:
    void SetTargetImage(qint32 handle) { m_target = handle; }
    qint32 TargetImage() const { return m_target; }

    // Makes BitCount current for TargetImage; false when it names no image.
    bool ReadImageInfo();
    // Bits per pixel of TargetImage when ReadImageInfo last ran: 1, 4, 8 (palette or grey),
    // 16, 24 (the form every saved image takes) or 32.
    qint16 BitCount() const { return m_bitCount; }

    // Frees the image named by TargetImage; false when there is none (already freed).
    bool ReleaseImage();

private:
    qint32 m_target = 0;
    qint16 m_bitCount = 0;
};
