#pragma once

#include <QByteArray>
#include <QStringList>

// What a later copy of the desktop program asks the first one over the single-copy socket: to
// come to the front ("raise"), or to come to the front and take files as if they were dropped on
// its window ("open"). On the wire: the word and a line feed, then for "open" one absolute path
// per line, percent-encoded so that any byte of a file name travels, and an empty line.

inline constexpr qsizetype MaxHandOverBytes = 1024 * 1024;
inline constexpr qsizetype MaxHandOverFiles = 10000;

QByteArray EncodeHandOver(const QStringList& files);

struct HandOver {
    enum class Status { Incomplete, Raise, Open, Invalid };
    Status status = Status::Incomplete;
    QStringList files;   // with Open: absolute paths, in the order sent
};

// Reads what has arrived so far. Incomplete while the request may still go on; Invalid for
// anything else than the two requests, a path that is not absolute, more than MaxHandOverFiles
// paths or more than MaxHandOverBytes bytes.
HandOver ParseHandOver(const QByteArray& bytes);
