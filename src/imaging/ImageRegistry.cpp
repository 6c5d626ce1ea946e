/*
 * Keeps images in one process-wide map under rising handles, with a mutex around each access so
 * that threads can share it. A looked-up QImage shares its pixels by reference count and outlives
 * the release of its handle.
 */
#include "ImageRegistry.h"

ImageRegistry& ImageRegistry::Instance()
{
    static ImageRegistry registry;
    return registry;
}

quint32 ImageRegistry::Add(QImage image)
{
    if (image.isNull())
        return 0;
    std::lock_guard lock(m_mutex);
    // Skips 0 when the counter wraps, since 0 means no image.
    if (m_next == 0)
        m_next = 1;
    const quint32 handle = m_next++;
    m_images.emplace(handle, std::move(image));
    return handle;
}

QImage ImageRegistry::Image(quint32 handle) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_images.find(handle);
    return it == m_images.end() ? QImage() : it->second;
}

bool ImageRegistry::Release(quint32 handle)
{
    std::lock_guard lock(m_mutex);
    return m_images.erase(handle) == 1;
}

int ImageRegistry::Count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_images.size());
}
