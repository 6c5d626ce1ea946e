/*
 * Steps from OBU to OBU by their lengths until the first sequence header, then reads that one bit
 * by bit. The frame size lies behind optional fields of varying length, so each field before it
 * must be read in order even though its value is dropped. Broken lengths, a missing header and a
 * header cut short all end in an invalid size.
 */
#include "Av1SequenceHeader.h"

#include "BitReader.h"

namespace {

// The sizes a sequence header's payload in [from, end) declares.
QSize SequenceHeaderSize(const QByteArray& d, qsizetype from, qsizetype end)
{
    // The reader is bounded by this OBU's end, so a short header overruns instead of taking bits
    // from the next OBU.
    BitReader bits(reinterpret_cast<const uchar*>(d.constData()) + from, size_t(end - from));
    bits.Read(3);                              // seq_profile
    bits.Read(1);                              // still_picture
    const bool reduced = bits.Read(1) != 0;    // reduced_still_picture_header
    if (reduced) {
        bits.Read(5);                          // seq_level_idx
    } else {
        // Both are kept beyond the timing fields because they decide which bits each operating
        // point carries below.
        bool decoderModel = false;
        int bufferDelayBits = 0;
        if (bits.Read(1) != 0) {               // timing_info_present_flag
            bits.Read(32);                     // num_units_in_display_tick
            bits.Read(32);                     // time_scale
            if (bits.Read(1) != 0)             // equal_picture_interval
                bits.Number();                 // num_ticks_per_picture_minus_1
            decoderModel = bits.Read(1) != 0;
            if (decoderModel) {
                bufferDelayBits = int(bits.Read(5)) + 1;
                bits.Read(32);                 // num_units_in_decoding_tick
                bits.Read(5);                  // buffer_removal_time_length_minus_1
                bits.Read(5);                  // frame_presentation_time_length_minus_1
            }
        }
        const bool displayDelay = bits.Read(1) != 0;
        const int operatingPoints = int(bits.Read(5)) + 1;
        for (int i = 0; i < operatingPoints && !bits.Overrun(); ++i) {
            bits.Read(12);                     // operating_point_idc
            // The tier bit is present only for levels above 7; reading it regardless would shift
            // everything after it.
            if (bits.Read(5) > 7)              // seq_level_idx
                bits.Read(1);                  // seq_tier
            if (decoderModel && bits.Read(1) != 0) {
                bits.Read(bufferDelayBits);    // decoder_buffer_delay
                bits.Read(bufferDelayBits);    // encoder_buffer_delay
                bits.Read(1);                  // low_delay_mode_flag
            }
            if (displayDelay && bits.Read(1) != 0)
                bits.Read(4);                  // initial_display_delay_minus_1
        }
    }
    // Both field lengths come before both values: a length code of 10 means 11 bits, and a value
    // of 1919 in them means a width of 1920.
    const int widthBits = int(bits.Read(4)) + 1;
    const int heightBits = int(bits.Read(4)) + 1;
    const qint64 width = qint64(bits.Read(widthBits)) + 1;
    const qint64 height = qint64(bits.Read(heightBits)) + 1;
    // One overrun test covers all the reads above, since zeros read past the end would otherwise
    // pass for a small size.
    if (bits.Overrun() || width > 65536 || height > 65536)
        return {};
    return QSize(int(width), int(height));
}

} // namespace

QSize Av1MostCodedSize(const QByteArray& d)
{
    constexpr int SequenceHeaderObu = 1;
    qsizetype at = 0;
    while (at < d.size()) {
        const uchar header = uchar(d[at]);
        if (header & 0x80)
            return {};                         // obu_forbidden_bit
        // For example 0x0A holds type 1, no extension byte and a size field.
        const int type = (header >> 3) & 0x0F;
        const bool extension = (header & 0x04) != 0;
        const bool hasSize = (header & 0x02) != 0;
        qsizetype payload = at + 1 + (extension ? 1 : 0);
        if (payload > d.size())
            return {};
        // Without a size field the OBU takes all the remaining data, and the walk ends after it.
        qsizetype end = d.size();
        if (hasSize) {
            // leb128: seven bits a byte, the lowest first, at most eight bytes.
            quint64 size = 0;
            int i = 0;
            for (;; ++i) {
                if (i == 8 || payload >= d.size())
                    return {};
                const uchar byte = uchar(d[payload++]);
                // The bytes 0xAC 0x02 give 44 + (2 << 7) = 300.
                size |= quint64(byte & 0x7F) << (7 * i);
                if (!(byte & 0x80))
                    break;
            }
            // Compared with what remains before it is added, so end cannot pass the data or
            // overflow.
            if (size > quint64(d.size() - payload))
                return {};
            end = payload + qsizetype(size);
        }
        if (type == SequenceHeaderObu)
            return SequenceHeaderSize(d, payload, end);
        // end lies at least one byte past at, so the walk moves on even over an empty OBU.
        at = end;
    }
    return {};
}
