#pragma once

#include <QByteArray>
#include <QSize>

// About how much memory decoding an image takes at its peak, from its header alone: the decoded
// picture, what the decoder keeps beside it (a progressive JPEG's coefficients, HEIF's planes and
// grid canvas, a transparent picture before it goes on white) and the file's own bytes. An
// estimate on the large side, for sharing memory between workers, not an exact count.
struct DecodeMemoryInput {
    QByteArray format;          // CIkFile's FileFormat ("png", "heif", ...), empty for JPEG and BMP
    bool jpeg = false;
    bool progressive = false;   // a progressive JPEG
    bool animated = false;      // a WebP animation
    bool deep = false;          // HEIF, AVIF: more than 8 bits a sample
    QSize size;                 // as stored
    QSize decodeSize;           // what the decoder may shrink to (empty: full size)
    qint64 fileBytes = 0;
};

qint64 DecodeMemory(const DecodeMemoryInput& input);
