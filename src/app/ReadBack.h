#pragma once

#include <QByteArray>
#include <QString>

// Reads a flushed file back from its medium, not from memory: the system's cached pages of the
// file are dropped first, so a medium that took the bytes without keeping them is caught.
// True when the file holds exactly expected; on false *error (if given) holds the errno of a
// failed read, or 0 when the file was read but differs.
// Requested: RequestFromMedium(path) was called after the file was flushed; the pages cached
// since came from the medium and are kept.
enum class CachedPages { Drop, Requested };
bool ReadBackMatches(const QString& path, const QByteArray& expected, int* error = nullptr,
                     CachedPages cached = CachedPages::Drop);

// Drops the cached pages of a flushed file and asks its medium for them again in the background,
// so that reading it back later waits less: the medium works on the next files while the
// earlier ones are compared.
void RequestFromMedium(const QString& path);
