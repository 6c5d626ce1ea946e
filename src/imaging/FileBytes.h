#pragma once

#include "app/InputFile.h"

#include <QByteArray>
#include <QString>

// Reads a whole image file into memory, as every reader of image files here does: only a
// regular file, and only up to the bound.
using FileRead = InputRead;

// Files larger than this are not read at all (a photo is a few MB; the add-images job refuses
// 6 MiB and more before it gets here).
inline constexpr qint64 MaxImageFileBytes = 256LL * 1024 * 1024;

inline FileRead ReadFileBytes(const QString& path, QByteArray* data, qint64 maxSize = MaxImageFileBytes)
{
    return ReadInputFile(path, maxSize, data);
}
