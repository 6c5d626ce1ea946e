#pragma once

#include <QImage>

#include <mutex>
#include <unordered_map>

// Images in memory pass between the image components as small integer handles, all owned
// here. A handle is never reused, so a stale or doubled release is noticed (it returns false)
// instead of freeing someone else's image. 0 is never a handle.
class ImageRegistry {
public:
    static ImageRegistry& Instance();

    quint32 Add(QImage image);         // 0 when the image is null
    QImage Image(quint32 handle) const;   // null for 0 or an unknown handle
    bool Release(quint32 handle);      // false when the handle is not held
    int Count() const;                 // images held; tests check it returns to what it was

private:
    mutable std::mutex m_mutex;
    std::unordered_map<quint32, QImage> m_images;
    quint32 m_next = 1;
};
