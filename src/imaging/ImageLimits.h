#pragma once

#include <QtGlobal>

// An image file of this size or more is never put into a presentation: the projector refuses it.
inline constexpr qint64 MaxImageFileSize = 6 * 1024 * 1024;
