/*
 * Finds the thumbnail by walking a JPEG's segments to the first Exif APP1 and then following the
 * TIFF directories inside it, from IFD0 through its link to IFD1. TIFF offsets count from the byte
 * after the Exif signature, so the block is cut there before it is parsed. Numbers are read
 * through a reader that gives nullopt outside the block. The result is a copy that does not depend
 * on the input bytes.
 */
#include "EmbeddedThumbnail.h"

#include <cstdint>
#include <optional>

namespace {

// Reads from the TIFF block inside APP1 with its own byte order; every read is range-checked.
class TiffReader {
public:
    TiffReader(QByteArrayView data, bool bigEndian) : m_data(data), m_bigEndian(bigEndian) {}

    std::optional<std::uint16_t> U16(qsizetype at) const
    {
        if (at < 0 || at + 2 > m_data.size())
            return std::nullopt;
        const auto b0 = std::uint8_t(m_data[at]), b1 = std::uint8_t(m_data[at + 1]);
        return m_bigEndian ? std::uint16_t(b0 << 8 | b1) : std::uint16_t(b1 << 8 | b0);
    }

    std::optional<std::uint32_t> U32(qsizetype at) const
    {
        // The byte order decides which half comes first: 00 00 01 00 gives 256 big-endian and
        // 65536 little-endian.
        const auto hi = U16(m_bigEndian ? at : at + 2);
        const auto lo = U16(m_bigEndian ? at + 2 : at);
        if (!hi || !lo)
            return std::nullopt;
        return std::uint32_t(*hi) << 16 | *lo;
    }

    qsizetype Size() const { return m_data.size(); }
    QByteArrayView Data() const { return m_data; }

private:
    QByteArrayView m_data;
    bool m_bigEndian;
};

QByteArray ThumbnailFromTiff(QByteArrayView tiff)
{
    if (tiff.size() < 8)
        return {};
    bool bigEndian;
    if (tiff[0] == 'M' && tiff[1] == 'M')
        bigEndian = true;
    else if (tiff[0] == 'I' && tiff[1] == 'I')
        bigEndian = false;
    else
        return {};
    const TiffReader r(tiff, bigEndian);
    if (r.U16(2) != 42)
        return {};
    const auto ifd0 = r.U32(4);
    if (!ifd0)
        return {};
    const auto count0 = r.U16(qsizetype(*ifd0));
    if (!count0)
        return {};
    // The link follows the 2-byte count and the 12-byte entries: with IFD0 at 8 and 10 entries it
    // lies at 8 + 2 + 120 = 130.
    const auto ifd1 = r.U32(qsizetype(*ifd0) + 2 + qsizetype(*count0) * 12);
    // A link of 0 ends the chain, and one back to IFD0 leads to no second directory.
    if (!ifd1 || *ifd1 == 0 || *ifd1 == *ifd0)
        return {};
    const auto count1 = r.U16(qsizetype(*ifd1));
    if (!count1)
        return {};
    std::optional<std::uint32_t> offset, length;
    for (qsizetype i = 0; i < *count1; ++i) {
        const qsizetype entry = qsizetype(*ifd1) + 2 + i * 12;
        const auto tag = r.U16(entry);
        // A directory cut short ends the loop, but values found before the cut still count.
        if (!tag)
            break;
        if (*tag == 0x0201)
            offset = r.U32(entry + 8);
        else if (*tag == 0x0202)
            length = r.U32(entry + 8);
    }
    // The length is compared with what remains after the offset: in a block of 1000 bytes with
    // offset 900, 100 passes and 101 fails. The minimum of 4 keeps the signature check below in
    // range.
    if (!offset || !length || *length < 4 || qsizetype(*offset) > r.Size()
        || qsizetype(*length) > r.Size() - qsizetype(*offset))
        return {};
    const QByteArrayView thumbnail = r.Data().sliced(qsizetype(*offset), qsizetype(*length));
    if (std::uint8_t(thumbnail[0]) != 0xFF || std::uint8_t(thumbnail[1]) != 0xD8)
        return {};
    return thumbnail.toByteArray();
}

} // namespace

QByteArray FindEmbeddedThumbnail(QByteArrayView jpeg)
{
    if (jpeg.size() < 4 || std::uint8_t(jpeg[0]) != 0xFF || std::uint8_t(jpeg[1]) != 0xD8)
        return {};
    qsizetype at = 2;
    // Walk the header segments up to the first that starts the image data.
    while (at + 4 <= jpeg.size()) {
        if (std::uint8_t(jpeg[at]) != 0xFF)
            return {};
        const std::uint8_t marker = std::uint8_t(jpeg[at + 1]);
        if (marker == 0xFF) {   // fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            return {};
        // The length counts its own two bytes but not the marker: 16 means a body of 14 bytes and
        // the next marker 18 bytes on.
        const qsizetype length = qsizetype(std::uint8_t(jpeg[at + 2])) << 8 | std::uint8_t(jpeg[at + 3]);
        if (length < 2 || at + 2 + length > jpeg.size())
            return {};
        const QByteArrayView body = jpeg.sliced(at + 4, length - 2);
        // APP1 also carries other data such as XMP, hence the signature test. The first Exif
        // segment decides the result, even when it holds no thumbnail.
        if (marker == 0xE1 && body.size() > 6 && body.first(6) == QByteArrayView("Exif\0\0", 6))
            return ThumbnailFromTiff(body.sliced(6));
        at += 2 + length;
    }
    return {};
}
