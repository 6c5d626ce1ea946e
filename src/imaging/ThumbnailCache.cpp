#include "ThumbnailCache.h"

#include "JpegEncoder.h"
#include "ThumbnailCacheFile.h"
#include "ThumbnailImage.h"
#include "app/InputFile.h"
#include "app/SafeFileWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

namespace {

// Whether the picture itself is no larger than box, so its thumbnail is the picture's own size.
// Only the header is read.
bool FitsWhole(const QString& path, QSize box)
{
    const QSize size = QImageReader(path).size();
    return size.isValid() && size.width() <= box.width() && size.height() <= box.height();
}

// Thumbnails are small: a larger file is not ours, and reading it would only cost time.
constexpr qint64 MaxCacheFileSize = 64 * 1024 * 1024;
constexpr int CachedThumbnailQuality = 88;

} // namespace

ThumbnailCache::FileStamp ThumbnailCache::StampOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

void ThumbnailCache::SetCacheFile(const QString& path)
{
    const std::lock_guard lock(m_mutex);
    // Setting the same path again keeps the flag, so the file is not read twice. Thumbnails
    // already remembered stay in either case.
    if (path != m_cacheFile)
        m_cacheRead = false;
    m_cacheFile = path;
}

QString ThumbnailCache::CacheFile() const
{
    const std::lock_guard lock(m_mutex);
    return m_cacheFile;
}

bool ThumbnailCache::IsCurrent(const QString& name, const FileStamp& stamp) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_remembered.constFind(name);
    return it != m_remembered.constEnd() && it->stamp == stamp;
}

void ThumbnailCache::ReadCacheFileOnce()
{
    // Threads that arrive during the read wait here and then find the flag set, so none looks up a
    // name before the merge is done.
    const std::lock_guard reading(m_readMutex);
    if (m_cacheRead.load())
        return;
    const QString path = CacheFile();
    // Set before the outcome is known: a missing or malformed file is not tried again for every
    // thumbnail.
    m_cacheRead = true;
    QList<CachedThumbnail> entries;
    QByteArray bytes;
    if (path.isEmpty() || ReadInputFile(path, MaxCacheFileSize, &bytes) != InputRead::Ok
        || !ParseThumbnailCache(bytes, &entries))
        return;
    // What was made in this run is newer than what the file holds.
    const std::lock_guard lock(m_mutex);
    for (const CachedThumbnail& entry : std::as_const(entries)) {
        if (!m_remembered.contains(entry.name))
            m_remembered.insert(entry.name, Remembered{{entry.size, entry.modified}, entry.jpeg});
    }
}

QImage ThumbnailCache::Make(const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    const FileStamp stamp = StampOf(path);
    ReadCacheFileOnce();
    QByteArray jpeg;
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_remembered.constFind(name);
        if (it != m_remembered.constEnd() && it->stamp == stamp)
            jpeg = it->jpeg;
    }
    QImage image;
    // One made for a smaller box (an earlier run's, on another screen) is made again; a picture
    // smaller than the box is as large as its thumbnail gets.
    if (!jpeg.isEmpty() && image.loadFromData(jpeg, "JPEG")
        && (image.width() >= m_box.width() || image.height() >= m_box.height() || FitsWhole(path, m_box)))
        return image;

    image = MakeThumbnailImage(path, m_box);
    jpeg = image.isNull() ? QByteArray() : EncodeJpeg(image, CachedThumbnailQuality);
    const std::lock_guard lock(m_mutex);
    if (jpeg.isEmpty())
        m_remembered.remove(name);
    else
        m_remembered.insert(name, Remembered{stamp, jpeg});
    return image;
}

void ThumbnailCache::Keep(const QStringList& names)
{
    const QSet<QString> keep(names.begin(), names.end());
    const std::lock_guard lock(m_mutex);
    for (auto it = m_remembered.begin(); it != m_remembered.end();)
        it = keep.contains(it.key()) ? std::next(it) : m_remembered.erase(it);
}

bool ThumbnailCache::WriteCacheFile(const QStringList& names) const
{
    QString path;
    QList<CachedThumbnail> entries;
    {
        // Copies the entries under the lock; serializing and writing happen after it is released.
        const std::lock_guard lock(m_mutex);
        path = m_cacheFile;
        for (const QString& name : names) {
            const auto it = m_remembered.constFind(name);
            if (it != m_remembered.constEnd() && !it->jpeg.isEmpty())
                entries.append(CachedThumbnail{name, it->stamp.size, it->stamp.modified, it->jpeg});
        }
    }
    if (path.isEmpty())
        return false;
    return WriteFileSafely(path, SerializeThumbnailCache(entries));
}
