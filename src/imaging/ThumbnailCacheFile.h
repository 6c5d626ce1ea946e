#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// One thumbnail remembered in the list's cache file, valid while its image file keeps the same
// size and modification time.
struct CachedThumbnail {
    QString name;          // bare file name in the working folder
    qint64 size = 0;
    qint64 modified = 0;   // milliseconds since the epoch
    QByteArray jpeg;       // the thumbnail, JPEG-encoded
};

// The cache file "thumbnail.dat": "KVTC", a version, a count, then one record per thumbnail.
// Reading refuses anything malformed as a whole (the cache is then simply rebuilt).
bool ParseThumbnailCache(const QByteArray& data, QList<CachedThumbnail>* entries);
QByteArray SerializeThumbnailCache(const QList<CachedThumbnail>& entries);
