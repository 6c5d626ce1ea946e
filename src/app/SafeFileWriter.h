#pragma once

#include <QByteArray>
#include <QString>

// Writes a finished file so that it is either wholly there or not changed at all: the bytes go
// to a temporary file in the same folder, every byte written is checked (a short write on a
// full disk is a failure), and only then is it renamed over path. On failure the temporary
// file is removed, path is as it was, and *error (if given) holds the errno of the first
// failing call, so callers can tell a full disk from a write-protected or vanished medium.
//
// temporaryPath names the temporary file (replaced if it exists); empty makes a fresh unique
// name "<name>.XXXXXX" beside path. With syncToDisk the data is flushed to the medium before
// the rename, for files on removable media that may be pulled right after.
bool WriteFileSafely(const QString& path, const QByteArray& data, int* error = nullptr,
                     const QString& temporaryPath = QString(), bool syncToDisk = false);
