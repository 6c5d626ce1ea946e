/*
 * Looks up or releases a registry image by its handle; a failed lookup sets the bit count to 0.
 */
#include "CIkCommon.h"

#include "ImageRegistry.h"

bool CIkCommon::ReadImageInfo()
{
    const QImage image = ImageRegistry::Instance().Image(quint32(m_target));
    m_bitCount = image.isNull() ? 0 : qint16(image.depth());
    return !image.isNull();
}

bool CIkCommon::ReleaseImage()
{
    return m_target != 0 && ImageRegistry::Instance().Release(quint32(m_target));
}
