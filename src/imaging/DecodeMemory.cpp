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
        // The coded planes, a grid's canvas, RGB, and the decoder's own frames. Deeper samples
        // take two bytes in the planes and a conversion to 8 bits at full size. Measured, a 12 MP
        // AVIF (the whole process less its start): 8 bits 6 B/px through libavcodec, 18 through
        // libheif's own AV1 decoder (where libavcodec is missing or refuses the picture); 10 bits
        // 18 and 24. HEIC: 14 to 15 (12 MP), a 100 MP grid 6.5.
        bytes = (in.deep ? 24 : in.format == "avif" ? 18 : 16) * full;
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
