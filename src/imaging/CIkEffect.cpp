/*
 * Each effect fetches the source image by handle, works on a QImage and registers the outcome
 * under a new handle. The result handle is zeroed first, so a call that fails early does not leave
 * the previous one behind; the earlier image itself is not released here.
 */
#include "CIkEffect.h"

#include "ImageRegistry.h"
#include "ImageResampler.h"
#include "JpegEncoder.h"

#include <QTransform>

bool CIkEffect::ConvertColorDepth(qint16 depth, bool, bool, qint16)
{
    m_result = 0;
    const QImage source = ImageRegistry::Instance().Image(quint32(m_source));
    if (source.isNull() || depth != 24)
        return false;
    QImage converted = ToSrgb24Bits(source);
    if (converted.isNull())
        return false;
    m_result = qint32(ImageRegistry::Instance().Add(std::move(converted)));
    return m_result != 0;
}

bool CIkEffect::Resize(qint32 width, qint32 height, bool)
{
    m_result = 0;
    const QImage source = ImageRegistry::Instance().Image(quint32(m_source));
    if (source.isNull())
        return false;
    QImage result;
    if (width > 0 && height > 0)
        result = ResampleImage(source, QSize(width, height));
    // Taken before the move below empties result. On failure the source is registered again, so
    // false can come with a usable handle.
    const bool ok = !result.isNull();
    m_result = qint32(ImageRegistry::Instance().Add(ok ? std::move(result) : source));
    return ok;
}

bool CIkEffect::RotateFlip(qint32 angle, bool mirrorLeftRight, bool mirrorTopBottom, bool, qint16,
                           qint16, qint16, bool, bool)
{
    m_result = 0;
    QImage image = ImageRegistry::Instance().Image(quint32(m_source));
    if (image.isNull())
        return false;
    if (mirrorLeftRight || mirrorTopBottom)
        image = image.mirrored(mirrorLeftRight, mirrorTopBottom);
    // The remainder keeps its sign: -45000 becomes -9000, which gives 90 degrees clockwise below.
    // A full turn becomes 0 and skips the transform.
    const qint32 turn = angle % 36000;
    if (turn != 0) {
        // Screen coordinates point down, so a positive QTransform angle turns clockwise.
        const qreal clockwise = -turn / 100.0;
        // Quarter turns only move pixels, so they need no smoothing; other angles do.
        const bool quarter = turn % 9000 == 0;
        image = image.transformed(QTransform().rotate(clockwise),
                                  quarter ? Qt::FastTransformation : Qt::SmoothTransformation);
    }
    m_result = qint32(ImageRegistry::Instance().Add(std::move(image)));
    return m_result != 0;
}
