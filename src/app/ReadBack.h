#pragma once

#include <QByteArray>
#include <QString>

// Reads a flushed file back from its medium, not from memory: the system's cached pages of the
// file are dropped first, so a medium that took the bytes without keeping them is caught.
// True when the file holds exactly expected; on false *error (if given) holds the errno of a
// failed read, or 0 when the file was read but differs.
bool ReadBackMatches(const QString& path, const QByteArray& expected, int* error = nullptr);
