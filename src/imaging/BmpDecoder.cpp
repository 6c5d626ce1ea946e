#include "BmpDecoder.h"

#include "IccTransform.h"

#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace {

constexpr quint32 FileHeaderSize = 14;
constexpr quint32 CompressionNone = 0;
constexpr quint32 CompressionRle8 = 1;
constexpr quint32 CompressionRle4 = 2;
constexpr quint32 CompressionBitFields = 3;
constexpr quint32 CompressionAlphaBitFields = 6;
constexpr quint32 ProfileEmbedded = 0x4D424544;   // 'MBED'

struct Bytes {
    const QByteArray& d;

    bool Has(qint64 pos, qint64 count) const { return pos >= 0 && count >= 0 && pos + count <= d.size(); }
    quint32 U8(qint64 pos) const { return uchar(d[pos]); }
    quint32 U16(qint64 pos) const { return U8(pos) | U8(pos + 1) << 8; }
    quint32 U32(qint64 pos) const { return U16(pos) | U16(pos + 2) << 16; }
};

// One colour channel of a direct-colour pixel: its bits under the mask, scaled to 0..255.
class Channel {
public:
    explicit Channel(quint32 mask = 0)
    {
        if (mask == 0)
            return;
        m_shift = std::countr_zero(mask);
        // A mask with holes is read as the span from its lowest to its highest bit.
        const int bits = 32 - std::countl_zero(mask) - m_shift;
        m_mask = mask >> m_shift;
        m_max = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        if (bits <= 16) {
            m_table.resize(size_t(m_max) + 1);
            for (quint32 v = 0; v <= m_max; ++v)
                m_table[v] = Scale(v);
        }
    }

    bool Present() const { return m_max != 0; }

    uchar operator()(quint32 pixel) const
    {
        if (m_max == 0)
            return 0;
        const quint32 v = (pixel >> m_shift) & m_mask;
        return m_table.empty() ? Scale(v) : m_table[v];
    }

private:
    uchar Scale(quint32 v) const { return uchar((quint64(v) * 255 + m_max / 2) / m_max); }

    int m_shift = 0;
    quint32 m_mask = 0;
    quint32 m_max = 0;
    std::vector<uchar> m_table;
};

struct Header {
    qint64 width = 0;
    qint64 height = 0;
    bool topDown = false;
    quint32 headerSize = 0;
    quint32 bitsPerPixel = 0;
    quint32 compression = CompressionNone;
    quint32 coloursUsed = 0;
    quint32 pixelOffset = 0;
    std::array<quint32, 4> masks{};   // red, green, blue, alpha
    qint64 maskEnd = 0;               // where masks stored after a 40-byte header end
};

bool ReadHeader(const Bytes& b, Header* h)
{
    if (!b.Has(0, FileHeaderSize + 4) || b.U16(0) != 0x4D42)
        return false;
    h->pixelOffset = b.U32(10);
    h->headerSize = b.U32(14);
    const quint32 hs = h->headerSize;
    if (!b.Has(FileHeaderSize, hs))
        return false;
    if (hs == 12) {
        h->width = b.U16(18);
        h->height = b.U16(20);
        h->bitsPerPixel = b.U16(24);
    } else if (hs == 40 || hs == 52 || hs == 56 || hs == 64 || hs == 108 || hs == 124) {
        h->width = qint32(b.U32(18));
        h->height = qint32(b.U32(22));
        h->bitsPerPixel = b.U16(28);
        h->compression = b.U32(30);
        h->coloursUsed = b.U32(46);
        // The OS/2 header's compression 3 and 4 are Huffman and 24-bit runs, not masks.
        if (hs == 64 && h->compression > CompressionRle4)
            return false;
    } else {
        return false;
    }
    if (h->height < 0) {
        h->topDown = true;
        h->height = -h->height;
    }
    if (h->width <= 0 || h->height <= 0 || h->width * h->height > MaxBmpPixels)
        return false;

    h->maskEnd = FileHeaderSize + hs;
    const quint32 bpp = h->bitsPerPixel;
    if (h->compression == CompressionBitFields || h->compression == CompressionAlphaBitFields) {
        if (bpp != 16 && bpp != 24 && bpp != 32)
            return false;
        const bool alpha = h->compression == CompressionAlphaBitFields;
        if (hs == 40) {
            // The masks follow the header.
            const int count = alpha ? 4 : 3;
            if (!b.Has(h->maskEnd, 4 * count))
                return false;
            for (int i = 0; i < count; ++i)
                h->masks[size_t(i)] = b.U32(h->maskEnd + 4 * i);
            h->maskEnd += 4 * count;
        } else {
            for (int i = 0; i < 3; ++i)
                h->masks[size_t(i)] = b.U32(FileHeaderSize + 40 + 4 * i);
            if (hs >= 56)
                h->masks[3] = b.U32(FileHeaderSize + 52);
        }
    } else if (h->compression == CompressionNone) {
        if (bpp == 16)
            h->masks = {0x7C00, 0x03E0, 0x001F, 0};
        else if (bpp == 24 || bpp == 32)
            h->masks = {0xFF0000, 0x00FF00, 0x0000FF, 0};   // the fourth byte is reserved
        else if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8)
            return false;
    } else if (!(h->compression == CompressionRle8 && bpp == 8)
               && !(h->compression == CompressionRle4 && bpp == 4)) {
        return false;
    }
    return true;
}

struct Rgb {
    uchar r = 0, g = 0, b = 0;
};

// The palette as stored (3 bytes an entry after the OS/2 core header, else 4): the entries the
// file holds, at most 2^bpp. A pixel whose index lies beyond them has no colour.
bool ReadPalette(const Bytes& b, const Header& h, std::vector<Rgb>* palette)
{
    const quint32 size = 1u << h.bitsPerPixel;
    const int entry = h.headerSize == 12 ? 3 : 4;
    const qint64 start = h.maskEnd;
    quint64 count = h.coloursUsed == 0 || h.coloursUsed > size ? size : h.coloursUsed;
    // A palette that claims more than lies before the pixels is cut there.
    const qint64 room = h.pixelOffset >= start ? h.pixelOffset - start : b.d.size() - start;
    count = std::min<quint64>(count, quint64(std::max<qint64>(0, room)) / entry);
    if (!b.Has(start, qint64(count) * entry))
        return false;
    if (count == 0)
        return false;
    palette->assign(count, Rgb{});
    for (quint64 i = 0; i < count; ++i) {
        const qint64 p = start + qint64(i) * entry;
        (*palette)[i] = Rgb{uchar(b.U8(p + 2)), uchar(b.U8(p + 1)), uchar(b.U8(p))};
    }
    return true;
}

// Bytes a stored row takes: whole 32-bit words.
qint64 Stride(const Header& h)
{
    return ((h.width * h.bitsPerPixel + 31) / 32) * 4;
}

uchar* Pixel(QImage& image, const Header& h, qint64 x, qint64 y)
{
    const int row = int(h.topDown ? y : h.height - 1 - y);
    return image.scanLine(row) + 3 * x;
}

void Put(uchar* p, Rgb c)
{
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

// Uncompressed rows; DecodeBmp has made sure that they are all there. False when a pixel's
// index lies beyond the palette.
bool DecodePalette(const Bytes& b, const Header& h, const std::vector<Rgb>& palette, QImage& image)
{
    const quint32 bpp = h.bitsPerPixel;
    const qint64 stride = Stride(h);
    const quint32 perByte = 8 / bpp;
    const quint32 mask = (1u << bpp) - 1;
    for (qint64 y = 0; y < h.height; ++y) {
        const qint64 row = h.pixelOffset + y * stride;
        uchar* out = Pixel(image, h, 0, y);
        for (qint64 x = 0; x < h.width; ++x) {
            const quint32 byte = b.U8(row + x / perByte);
            const quint32 shift = 8 - bpp * (quint32(x % perByte) + 1);
            const quint32 index = (byte >> shift) & mask;
            if (index >= palette.size())
                return false;
            Put(out + 3 * x, palette[index]);
        }
    }
    return true;
}

// Runs of RLE8 (one index a pixel) or RLE4 (two indices a byte, high nibble first). The image
// starts as palette colour 0, which is what skipped pixels (a delta, an early end of bitmap)
// keep. The bitmap ends at its end code or after its last row; a stream that runs out before
// either is a truncated file, and a run or a delta that leaves the row or the image, or an index
// beyond the palette, is a damaged one: what such pixels should be is not defined.
bool DecodeRunLength(const Bytes& b, const Header& h, const std::vector<Rgb>& palette, QImage& image,
                     bool* ranOut)
{
    const bool four = h.compression == CompressionRle4;
    uchar* first = image.scanLine(0);
    for (qint64 x = 0; x < h.width; ++x)
        Put(first + 3 * x, palette[0]);
    for (int y = 1; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), first, size_t(h.width) * 3);
    const qint64 end = b.d.size();
    qint64 pos = h.pixelOffset;
    qint64 x = 0;
    qint64 y = 0;
    const auto set = [&](quint32 index) {
        if (index >= palette.size())
            return false;
        Put(Pixel(image, h, x, y), palette[index]);
        ++x;
        return true;
    };
    while (y < h.height) {
        if (pos + 2 > end) {
            *ranOut = true;
            return false;
        }
        const quint32 count = b.U8(pos);
        const quint32 value = b.U8(pos + 1);
        pos += 2;
        if (count > 0) {
            if (x + count > h.width)
                return false;
            for (quint32 i = 0; i < count; ++i) {
                if (!set(four ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value))
                    return false;
            }
            continue;
        }
        switch (value) {
        case 0:   // end of line
            x = 0;
            ++y;
            break;
        case 1:   // end of bitmap
            return true;
        case 2:   // delta: move right and up (further into the file's rows)
            if (pos + 2 > end) {
                *ranOut = true;
                return false;
            }
            x += b.U8(pos);
            y += b.U8(pos + 1);
            pos += 2;
            // Moving to the very end of the image ends it, like an end of bitmap.
            if (x > h.width || y > h.height || (y == h.height && x > 0))
                return false;
            break;
        default: {   // absolute: value indices, padded to an even number of bytes
            const qint64 bytes = four ? (value + 1) / 2 : value;
            *ranOut = pos + bytes > end;
            if (*ranOut || x + value > h.width)
                return false;
            for (quint32 i = 0; i < value; ++i) {
                const quint32 byte = b.U8(pos + (four ? i / 2 : i));
                if (!set(four ? (i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte))
                    return false;
            }
            pos += bytes + (bytes & 1);
            break;
        }
        }
    }
    return true;
}

// Direct colour (all rows there, as above): every pixel is 2, 3 or 4 little-endian bytes read
// through the masks. Alpha (when the file has an alpha mask) goes to alpha, one byte a pixel.
void DecodeDirect(const Bytes& b, const Header& h, QImage& image, std::vector<uchar>* alpha)
{
    const quint32 bytesPerPixel = h.bitsPerPixel / 8;
    const qint64 stride = Stride(h);
    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), opacity(h.masks[3]);
    if (opacity.Present())
        alpha->resize(size_t(h.width * h.height));
    const uchar* data = reinterpret_cast<const uchar*>(b.d.constData());
    for (qint64 y = 0; y < h.height; ++y) {
        const uchar* in = data + h.pixelOffset + y * stride;
        uchar* out = Pixel(image, h, 0, y);
        const int row = int(h.topDown ? y : h.height - 1 - y);
        uchar* a = opacity.Present() ? alpha->data() + qint64(row) * h.width : nullptr;
        for (qint64 x = 0; x < h.width; ++x, in += bytesPerPixel) {
            quint32 pixel = in[0] | quint32(in[1]) << 8;
            if (bytesPerPixel > 2)
                pixel |= quint32(in[2]) << 16;
            if (bytesPerPixel > 3)
                pixel |= quint32(in[3]) << 24;
            out[3 * x] = red(pixel);
            out[3 * x + 1] = green(pixel);
            out[3 * x + 2] = blue(pixel);
            if (a)
                a[x] = opacity(pixel);
        }
    }
}

// What a slide shows behind a transparent picture: white. An alpha channel that is zero
// everywhere was never meant as one (many writers leave the byte at 0), so it is ignored.
void CompositeOverWhite(QImage& image, const std::vector<uchar>& alpha)
{
    bool any = false;
    for (uchar a : alpha)
        any = any || a != 0;
    if (!any)
        return;
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        const uchar* a = alpha.data() + qint64(y) * image.width();
        for (int x = 0; x < image.width(); ++x) {
            const int opaque = a[x];
            for (int c = 0; c < 3; ++c) {
                uchar& v = line[3 * x + c];
                v = uchar((v * opaque + 255 * (255 - opaque) + 127) / 255);
            }
        }
    }
}

// The profile embedded in a version 5 header; empty for none, a linked one or a bad one.
QByteArray EmbeddedProfile(const Bytes& b, const Header& h)
{
    if (h.headerSize < 124 || b.U32(FileHeaderSize + 56) != ProfileEmbedded)
        return {};
    const qint64 offset = qint64(FileHeaderSize) + b.U32(FileHeaderSize + 112);
    const qint64 size = b.U32(FileHeaderSize + 116);
    if (size == 0 || !b.Has(offset, size))
        return {};
    return b.d.mid(offset, size);
}

} // namespace

QImage DecodeBmp(const QByteArray& data, ImageFailure* failure)
{
    ImageFailure local = ImageFailure::Damaged;
    ImageFailure& why = failure ? *failure : local;
    why = ImageFailure::Damaged;
    const Bytes b{data};
    Header h;
    if (!ReadHeader(b, &h)) {
        if (!b.Has(0, FileHeaderSize + 4) || !b.Has(FileHeaderSize, h.headerSize))
            why = ImageFailure::CutShort;
        else if (h.width > 0 && h.height > 0 && h.width * h.height > MaxBmpPixels)
            why = ImageFailure::TooManyPixels;
        return {};
    }
    // Uncompressed pixels must all be there before memory is taken for them.
    const bool runLength = h.compression == CompressionRle8 || h.compression == CompressionRle4;
    if (h.pixelOffset >= quint64(data.size()) || (!runLength && !b.Has(h.pixelOffset, Stride(h) * h.height))) {
        why = ImageFailure::CutShort;
        return {};
    }
    std::vector<Rgb> palette;
    if (h.bitsPerPixel <= 8 && !ReadPalette(b, h, &palette))
        return {};
    QImage image(int(h.width), int(h.height), QImage::Format_RGB888);
    if (image.isNull())
        return {};
    std::vector<uchar> alpha;
    bool ranOut = false;
    if (h.bitsPerPixel > 8)
        DecodeDirect(b, h, image, &alpha);
    else if (!(runLength ? DecodeRunLength(b, h, palette, image, &ranOut) : DecodePalette(b, h, palette, image))) {
        if (ranOut)
            why = ImageFailure::CutShort;
        return {};
    }
    ApplyRgbProfile(image, EmbeddedProfile(b, h));
    CompositeOverWhite(image, alpha);
    return image;
}
