#include "DecodeMemory.h"

#include <algorithm>

namespace {

qint64 Pixels(QSize size)
{
    return qint64(std::max(0, size.width())) * std::max(0, size.height());
}

// The pixels a decoder that shrinks while it decodes (JPEG, WebP) delivers at most: it stops at
// the first size still covering decodeSize, below twice its sides.
qint64 ShrunkPixels(QSize size, QSize decodeSize)
{
    const qint64 full = Pixels(size);
    if (!decodeSize.isValid() || decodeSize.isEmpty())
        return full;
    return std::min(full, 4 * Pixels(decodeSize));
}

} // namespace

qint64 DecodeMemory(const DecodeMemoryInput& in)
{
    const qint64 full = Pixels(in.size);
    qint64 bytes = 0;
    if (in.jpeg) {
        // RGB out; a progressive file keeps two bytes for each sample of every component until
        // its last scan (4:2:0: one and a half samples a pixel).
        bytes = 3 * ShrunkPixels(in.size, in.decodeSize) + (in.progressive ? 3 * full : 0);
    } else if (in.format == "heif" || in.format == "avif") {
        // The coded planes (up to 16 bits), a grid's canvas, RGB, and the AV1 decoder's pool of
        // frames: measured 14 to 15 bytes a pixel (a 12 MP AVIF, a 100 MP HEIC grid).
        bytes = 16 * full;
    } else if (in.format == "webp") {
        // A premultiplied picture before it goes on white; an animation's first frame is made on
        // two canvases of the full size.
        bytes = in.animated ? 11 * full : 7 * ShrunkPixels(in.size, in.decodeSize);
    } else {
        // PNG, TIFF, BMP: RGB out, a transparent picture of four bytes a pixel before it.
        bytes = 4 * full;
    }
    return bytes + in.fileBytes;
}
