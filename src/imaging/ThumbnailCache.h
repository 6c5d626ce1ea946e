#pragma once

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>

// The thumbnails of a list of image files in one folder and the cache file that keeps them
// between lists and runs. A thumbnail is remembered as JPEG with the size and modification time
// of the file it was made from, and is current only while the file keeps both.
//
// Every call is safe from any thread. Make and WriteCacheFile read, decode, encode and write
// files: run them on a worker thread, never on the GUI thread. IsCurrent and Keep only look at
// what is in memory.
class ThumbnailCache {
public:
    // The size and time a thumbnail was made from; zero for a file that is not there.
    struct FileStamp {
        qint64 size = 0;
        qint64 modified = 0;   // milliseconds since the epoch
        bool operator==(const FileStamp&) const = default;
    };

    explicit ThumbnailCache(QSize box) : m_box(box) {}

    static FileStamp StampOf(const QString& path);

    // A new cache file is read on the next Make; an empty path keeps nothing on disk.
    void SetCacheFile(const QString& path);
    QString CacheFile() const;

    // Whether the thumbnail remembered for name was made from a file with this stamp.
    bool IsCurrent(const QString& name, const FileStamp& stamp) const;

    // The thumbnail of folder/name fitted into the box: the remembered one while the file has
    // not changed, else made from the file (its embedded thumbnail when it has one) and
    // remembered. A null image for a file that cannot be read.
    QImage Make(const QString& folder, const QString& name);

    // Forgets every remembered thumbnail whose name is not among names.
    void Keep(const QStringList& names);

    // Writes the remembered thumbnails of names, in that order, to the cache file. The cache
    // only saves time: false when it could not be written, and nothing else depends on it.
    bool WriteCacheFile(const QStringList& names) const;

private:
    struct Remembered {
        FileStamp stamp;
        QByteArray jpeg;
    };

    // Reads the cache file once per path, before the first thumbnail needs it.
    void ReadCacheFileOnce();

    const QSize m_box;
    std::mutex m_readMutex;      // held while the file is read; never taken by IsCurrent or Keep
    mutable std::mutex m_mutex;  // guards the members below, never held while a file is read
    QString m_cacheFile;
    std::atomic<bool> m_cacheRead = false;
    QHash<QString, Remembered> m_remembered;
};
