/*
 * Extracts the coded picture size from an HEVC sequence parameter set by stripping the escape
 * bytes, then stepping bit by bit over every field that precedes width and height.
 */
#include "HevcSequenceHeader.h"

#include "BitReader.h"

#include <vector>

namespace {

// A NAL unit's payload without its emulation prevention bytes (00 00 03).
std::vector<uint8_t> WithoutEmulationBytes(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        // Tests the raw input, not the output: in 00 00 03 00 03 only the first 03 goes.
        if (i >= 2 && data[i] == 3 && data[i - 1] == 0 && data[i - 2] == 0)
            continue;
        bytes.push_back(data[i]);
    }
    return bytes;
}

} // namespace

QSize HevcPictureSize(const uint8_t* unit, size_t size)
{
    // The type is the six bits below the top one: 0x42 gives 33.
    if (size < 3 || ((unit[0] >> 1) & 0x3F) != 33)
        return {};
    const std::vector<uint8_t> payload = WithoutEmulationBytes(unit + 2, size - 2);
    BitReader bits(payload.data(), payload.size());
    bits.Read(4);                                // video parameter set id
    const int subLayers = int(bits.Read(3));     // sps_max_sub_layers_minus1
    bits.Read(1);
    bits.Read(96);                               // general profile, tier and level
    // Three bits cap subLayers at 7, so eight entries suffice.
    bool profile[8] = {};
    bool level[8] = {};
    for (int i = 0; i < subLayers; ++i) {
        profile[i] = bits.Read(1) != 0;
        level[i] = bits.Read(1) != 0;
    }
    if (subLayers > 0) {
        // Pads the flag pairs to eight: with subLayers 2, six more pairs make 16 bits.
        for (int i = subLayers; i < 8; ++i)
            bits.Read(2);
    }
    for (int i = 0; i < subLayers; ++i) {
        if (profile[i])
            bits.Read(88);
        if (level[i])
            bits.Read(8);
    }
    bits.Number();                               // its own id
    if (bits.Number() == 3)                      // chroma_format_idc
        bits.Read(1);
    const uint64_t width = bits.Number();
    const uint64_t height = bits.Number();
    // Overrun is checked once, here, before any value is used; the bound keeps both casts within
    // int.
    if (bits.Overrun() || width == 0 || height == 0 || width > 1u << 20 || height > 1u << 20)
        return {};
    return QSize(int(width), int(height));
}

