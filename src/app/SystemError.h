#pragma once

#include <QString>

// The error numbers the rest of the program reasons with, whatever the platform reported.
enum SystemErrorCode : int {
    ErrorNone = 0,
    ErrorWriteProtect = 19,
    ErrorDiskFull = 112,
    ErrorInvalidName = 123,
    ErrorAlreadyExists = 183,
    ErrorDirectory = 267,   // the folder or the medium is gone
};

// Maps an errno value to one of the numbers above, or 0 when none applies. When the path that
// failed is given, EACCES on a read-only mount counts as write-protected too.
int SystemErrorNumber(int errnoValue, const QString& path = QString());

// The message for a failed write: write-protected, disk full, otherwise `otherwise` (by
// default: the presentation could not be made). The one place an errno becomes a message.
int WriteFailureMessage(int errnoValue, const QString& path = QString(), int otherwise = -1);

// Whether the medium (or the user's quota on it) is full.
bool IsNoRoom(int errnoValue);
