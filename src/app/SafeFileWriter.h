#pragma once

#include <QByteArray>
#include <QString>

// The one way files are put in place, so that a full disk or a stick pulled at any moment
// leaves either the old file or the whole new one, never a part.
//
// Writing and copying go to a temporary file beside the target, created exclusively
// ("<name>.XXXXXX"; nothing that already exists is ever opened, truncated or deleted), every
// byte is checked (a short write on a full disk is a failure), and only then is it renamed over
// the target. On failure the temporary file is removed, the target is as it was, and *error
// (if given) holds the errno of the first failing call, so callers can tell a full disk from a
// write-protected or vanished medium.
//
// With syncToDisk the data reaches the medium before the rename and the folder's new entry
// after it: for files on removable media that may be pulled right after. Without it the files
// are as safe against a failed write, but may still sit in the system's cache (fine for the
// working folder).

bool WriteFileSafely(const QString& path, const QByteArray& data, int* error = nullptr,
                     bool syncToDisk = false);

// Copies source over target the same way. Copying a file onto itself leaves it as it was.
bool CopyFileSafely(const QString& source, const QString& target, int* error = nullptr,
                    bool syncToDisk = false);

// Copies what is left to read of the open file sourceFd into a new file beside target, created
// exclusively; *staged is its name. Nothing is replaced yet: RenameFileSafely puts it in place
// later, so that all of several copies can be made before any of them replaces a file that is
// still to be read. On failure nothing is left behind.
bool StageCopy(int sourceFd, const QString& target, QString* staged, int* error = nullptr);

// The same for bytes in memory.
bool StageBytes(const QByteArray& data, const QString& target, QString* staged, int* error = nullptr);

// Renames from over to (both in the same file system); with syncToDisk the folders' entries are
// flushed afterwards.
bool RenameFileSafely(const QString& from, const QString& to, int* error = nullptr,
                      bool syncToDisk = false);
