#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

// Reads the bits of a byte range, the highest bit of each byte first, as video streams code
// their headers. Past the end it reads zeros and says so: a caller reads all its fields and
// checks once.
class BitReader {
public:
    BitReader(const uchar* data, size_t size) : m_data(data), m_bits(quint64(size) * 8) {}
    bool Overrun() const { return m_overrun; }
    // count bits; past 32 the first ones are skipped (the last 32 are returned).
    quint32 Read(int count)
    {
        quint32 v = 0;
        for (int i = 0; i < count; ++i) {
            quint32 bit = 0;
            if (m_at < m_bits)
                bit = (m_data[m_at / 8] >> (7 - m_at % 8)) & 1;
            else
                m_overrun = true;
            ++m_at;
            v = v << 1 | bit;
        }
        return v;
    }
    // Exp-Golomb (HEVC's ue(v), AV1's uvlc): n zeros, a one, n bits. UINT64_MAX past 32 zeros.
    quint64 Number()
    {
        int zeros = 0;
        while (Read(1) == 0) {
            if (++zeros > 32 || m_overrun)
                return UINT64_MAX;
        }
        return (quint64(1) << zeros) - 1 + Read(zeros);
    }

private:
    const uchar* m_data;
    quint64 m_bits;
    quint64 m_at = 0;
    bool m_overrun = false;
};
