// The two filter loops dominate the time of a whole normalisation; let GCC vectorise them even
// in builds that are not fully optimised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif

#include "ImageResampler.h"

#include "ImageBands.h"

#include <QColorSpace>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#include <tmmintrin.h>
#endif

namespace {

std::atomic<ResamplerVectors> vectorLimit{ResamplerVectors::Widest};

constexpr double LanczosLobes = 3.0;
// Fixed point: the weights of a pixel sum to 1 << WeightBits; the first pass keeps MidBits
// below a pixel value's 8 bits. 14 + 6 bits keep the error of both passes far below one level.
constexpr int WeightBits = 14;
constexpr int MidBits = 6;
constexpr int TapAlignment = 2;    // taps are taken in pairs

double Sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    x *= M_PI;
    return std::sin(x) / x;
}

double Lanczos(double x)
{
    return (x > -LanczosLobes && x < LanczosLobes) ? Sinc(x) * Sinc(x / LanczosLobes) : 0.0;
}

// A weight pair as one 32-bit lane: the lower weight in the low half.
inline int32_t WeightPair(int16_t lower, int16_t upper)
{
    return int32_t(uint32_t(uint16_t(lower)) | uint32_t(uint16_t(upper)) << 16);
}

// For each destination pixel: the first source pixel it reads, how many it reads, and its
// weights, zero-padded to stride (an even number).
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int16_t> weights;   // destination count x stride
    std::vector<int32_t> pairs;     // WeightPair()s four times over (a vector register's worth),
                                    // destination count x stride / 2
    std::vector<int32_t> twinPairs; // the same for two neighbouring destination pixels side by
                                    // side (eight lanes): destination count / 2 x stride / 2 x 8
    int stride = 0;
    int maxCount = 0;
};

Taps ComputeTaps(int source, int destination)
{
    Taps taps;
    const double scale = double(source) / destination;
    const double filterScale = std::max(1.0, scale);
    const double support = LanczosLobes * filterScale;
    const int span = int(std::ceil(support)) * 2 + 1;
    taps.stride = (span + TapAlignment - 1) / TapAlignment * TapAlignment;
    taps.first.resize(size_t(destination));
    taps.count.resize(size_t(destination));
    taps.weights.assign(size_t(destination) * size_t(taps.stride), 0);
    std::vector<double> w(static_cast<size_t>(span));
    for (int i = 0; i < destination; ++i) {
        const double center = (i + 0.5) * scale;
        int lo = std::max(int(center - support + 0.5), 0);
        int hi = std::min(int(center + support + 0.5), source);
        hi = std::min(hi, lo + span);
        double total = 0.0;
        for (int x = lo; x < hi; ++x) {
            w[size_t(x - lo)] = Lanczos((x - center + 0.5) / filterScale);
            total += w[size_t(x - lo)];
        }
        if (hi <= lo || total == 0.0) {   // cannot happen for sane sizes; keep the nearest pixel
            lo = std::clamp(int(center), 0, source - 1);
            hi = lo + 1;
            w[0] = total = 1.0;
        }
        taps.first[size_t(i)] = lo;
        taps.count[size_t(i)] = hi - lo;
        taps.maxCount = std::max(taps.maxCount, hi - lo);
        // Rounded to fixed point, with the rounding's rest on the largest weight: a flat area
        // stays exactly as flat.
        int16_t* out = &taps.weights[size_t(i) * size_t(taps.stride)];
        int sum = 0;
        int largest = 0;
        for (int x = 0; x < hi - lo; ++x) {
            out[x] = int16_t(std::lround(w[size_t(x)] / total * (1 << WeightBits)));
            sum += out[x];
            if (out[x] > out[largest])
                largest = x;
        }
        out[largest] = int16_t(out[largest] + ((1 << WeightBits) - sum));
    }
    taps.pairs.resize(taps.weights.size() * 2);
    for (size_t k = 0; k < taps.weights.size() / 2; ++k)
        std::fill_n(&taps.pairs[4 * k], 4, WeightPair(taps.weights[2 * k], taps.weights[2 * k + 1]));
    const size_t half = size_t(taps.stride) / 2;
    taps.twinPairs.resize(size_t(destination / 2) * half * 8);
    for (size_t twin = 0; twin < size_t(destination / 2); ++twin) {
        for (size_t k = 0; k < half; ++k) {
            int32_t* out = &taps.twinPairs[(twin * half + k) * 8];
            std::copy_n(&taps.pairs[((2 * twin) * half + k) * 4], 4, out);
            std::copy_n(&taps.pairs[((2 * twin + 1) * half + k) * 4], 4, out + 4);
        }
    }
    return taps;
}

// A batch brings every photo to the same few sizes: the taps of the last sizes are kept,
// sparing the sines of each photo (a lock per call: four calls a photo).
std::shared_ptr<const Taps> TapsFor(int source, int destination)
{
    struct Kept {
        int source;
        int destination;
        std::shared_ptr<const Taps> taps;
    };
    constexpr size_t KeptSizes = 16;
    static std::mutex lock;
    static std::deque<Kept> kept;
    {
        const std::lock_guard<std::mutex> guard(lock);
        for (const Kept& k : kept) {
            if (k.source == source && k.destination == destination)
                return k.taps;
        }
    }
    auto taps = std::make_shared<const Taps>(ComputeTaps(source, destination));
    const std::lock_guard<std::mutex> guard(lock);
    if (kept.size() == KeptSizes)
        kept.pop_front();
    kept.push_back(Kept{source, destination, taps});
    return taps;
}

// Both passes multiply 16-bit values by 16-bit weights two at a time, summing into 32 bits
// (pmaddwd): a value and its neighbour sit side by side, as do their weights.

#if defined(__SSE2__) && defined(__GNUC__)
#define KV_PAIR_SSSE3 1
// Four entries of an RGB row from 16 bytes at a time: one byte shuffle each.
__attribute__((target("ssse3"))) void PairRgbSsse3(const uchar* line, int entries, int16_t* pairs)
{
    constexpr char Z = char(0x80);   // a zero byte
    const __m128i masks[4] = {
        _mm_setr_epi8(0, Z, 3, Z, 1, Z, 4, Z, 2, Z, 5, Z, Z, Z, Z, Z),
        _mm_setr_epi8(3, Z, 6, Z, 4, Z, 7, Z, 5, Z, 8, Z, Z, Z, Z, Z),
        _mm_setr_epi8(6, Z, 9, Z, 7, Z, 10, Z, 8, Z, 11, Z, Z, Z, Z, Z),
        _mm_setr_epi8(9, Z, 12, Z, 10, Z, 13, Z, 11, Z, 14, Z, Z, Z, Z, Z),
    };
    for (int x = 0; x < entries; x += 4) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 3 * x));
        for (int j = 0; j < 4; ++j)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pairs + size_t(x + j) * 8), _mm_shuffle_epi8(bytes, masks[j]));
    }
}

// The same with 32 bytes at a time: the upper half reads the row one pixel further on, so one
// shuffle makes two neighbouring entries (read 3 bytes beyond the SSSE3 loop's reach).
__attribute__((target("avx2"))) void PairRgbAvx2(const uchar* line, int entries, int16_t* pairs)
{
    constexpr char Z = char(0x80);
    const __m256i first = _mm256_setr_epi8(0, Z, 3, Z, 1, Z, 4, Z, 2, Z, 5, Z, Z, Z, Z, Z,
                                           0, Z, 3, Z, 1, Z, 4, Z, 2, Z, 5, Z, Z, Z, Z, Z);
    const __m256i third = _mm256_setr_epi8(6, Z, 9, Z, 7, Z, 10, Z, 8, Z, 11, Z, Z, Z, Z, Z,
                                           6, Z, 9, Z, 7, Z, 10, Z, 8, Z, 11, Z, Z, Z, Z, Z);
    for (int x = 0; x < entries; x += 4) {
        const uchar* at = line + 3 * x;
        const __m256i bytes = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 3)), 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pairs + size_t(x) * 8), _mm256_shuffle_epi8(bytes, first));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pairs + size_t(x + 2) * 8), _mm256_shuffle_epi8(bytes, third));
    }
}

bool HasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has && vectorLimit.load(std::memory_order_relaxed) != ResamplerVectors::Sse2;
}

// The same sums as the SSE2 loops, two pixels (or sixteen values) per instruction: the same
// bytes come out.
#define KV_AVX2 1
bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has && vectorLimit.load(std::memory_order_relaxed) == ResamplerVectors::Widest;
}
#endif

// The source row laid out for the horizontal pass: entry i holds, for each of up to three
// channels, the value of pixel i and of pixel i + 1 (8 values; the last two are zero). line is
// the row copied into a buffer that is zero after it, for 4 * (entries / 4 + 2) pixels; pairs
// has room for entries rounded up to a multiple of 4.
void PairPixels(const uchar* line, int channels, int entries, int16_t* pairs)
{
#ifdef KV_PAIR_SSSE3
    if (channels == 3 && HasAvx2()) {
        PairRgbAvx2(line, entries, pairs);
        return;
    }
    if (channels == 3 && HasSsse3()) {
        PairRgbSsse3(line, entries, pairs);
        return;
    }
#endif
    for (int x = 0; x < entries; ++x) {
        int16_t* e = pairs + size_t(x) * 8;
        for (int c = 0; c < 3; ++c) {
            e[2 * c] = c < channels ? line[x * channels + c] : 0;
            e[2 * c + 1] = c < channels ? line[(x + 1) * channels + c] : 0;
        }
        e[6] = e[7] = 0;
    }
}

// One pixel of a source row filtered across (see HorizontalPass).
template <int Pairs>
inline void HorizontalPixel(const int16_t* pairs, int channels, const Taps& columns, int x, int16_t* out)
{
    constexpr int shift = WeightBits - MidBits;
    const int stride = columns.stride / 2;
    const int32_t* w = &columns.pairs[size_t(x) * size_t(stride) * 4];
    const int16_t* p = pairs + size_t(columns.first[size_t(x)]) * 8;
    const int count = Pairs > 0 ? Pairs : (columns.count[size_t(x)] + 1) / 2;
#if defined(__SSE2__)
    const auto term = [&](int k) {
        return _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + size_t(k) * 16)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + size_t(k) * 4)));
    };
    // Two sums: the additions of one wait less for those of the other.
    __m128i even = _mm_set1_epi32(1 << (shift - 1));
    __m128i odd = _mm_setzero_si128();
    int k = 0;
    for (; k + 1 < count; k += 2) {
        even = _mm_add_epi32(even, term(k));
        odd = _mm_add_epi32(odd, term(k + 1));
    }
    if (k < count)
        even = _mm_add_epi32(even, term(k));
    const __m128i sum = _mm_srai_epi32(_mm_add_epi32(even, odd), shift);
    if (channels == 3)   // four values: the fourth is the next pixel's, written after
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * x), _mm_packs_epi32(sum, sum));
    else
        out[x] = int16_t(_mm_cvtsi128_si32(sum));
#else
    for (int c = 0; c < channels; ++c) {
        int32_t sum = 1 << (shift - 1);
        for (int k = 0; k < count; ++k) {
            const int16_t* e = p + size_t(k) * 16 + 2 * c;
            sum += int16_t(w[4 * k]) * e[0] + int16_t(w[4 * k] >> 16) * e[1];
        }
        out[x * channels + c] = int16_t(sum >> shift);
    }
#endif
}

// One source row filtered across: interleaved values with MidBits of fraction. out has room
// for one value more than width x channels. Every pixel takes Pairs tap pairs (zero weights
// beyond its own taps), so the loop unrolls; Pairs 0 takes the count from the taps.
template <int Pairs>
void HorizontalPass(const int16_t* pairs, int channels, const Taps& columns, int width, int16_t* out)
{
    for (int x = 0; x < width; ++x)
        HorizontalPixel<Pairs>(pairs, channels, columns, x, out);
}

#ifdef KV_AVX2
// Tap pair k of two neighbouring pixels: their values times their weights. A function of its
// own, not a lambda: a lambda does not take the target of the function it is written in (clang
// refuses the AVX2 instructions in it).
__attribute__((target("avx2"))) inline __m256i TwinTerm(const int16_t* p0, const int16_t* p1, const int32_t* w, int k)
{
    const __m256i values = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + size_t(k) * 16))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + size_t(k) * 16)), 1);
    return _mm256_madd_epi16(values, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + size_t(k) * 8)));
}

// Two neighbouring pixels at once, the first in the lower half of each register. With Pairs 0
// both take the larger count of the two: the weights beyond a pixel's own taps are zero, and
// the row's entries reach that far (see ResampleImage).
template <int Pairs>
__attribute__((target("avx2"))) void HorizontalPassAvx2(const int16_t* pairs, int channels, const Taps& columns,
                                                        int width, int16_t* out)
{
    constexpr int shift = WeightBits - MidBits;
    const int stride = columns.stride / 2;
    int x = 0;
    for (; x + 1 < width; x += 2) {
        const int32_t* w = &columns.twinPairs[size_t(x / 2) * size_t(stride) * 8];
        const int16_t* p0 = pairs + size_t(columns.first[size_t(x)]) * 8;
        const int16_t* p1 = pairs + size_t(columns.first[size_t(x + 1)]) * 8;
        const int count = Pairs > 0
            ? Pairs
            : (std::max(columns.count[size_t(x)], columns.count[size_t(x + 1)]) + 1) / 2;
        __m256i even = _mm256_set1_epi32(1 << (shift - 1));
        __m256i odd = _mm256_setzero_si256();
        int k = 0;
        for (; k + 1 < count; k += 2) {
            even = _mm256_add_epi32(even, TwinTerm(p0, p1, w, k));
            odd = _mm256_add_epi32(odd, TwinTerm(p0, p1, w, k + 1));
        }
        if (k < count)
            even = _mm256_add_epi32(even, TwinTerm(p0, p1, w, k));
        const __m256i sum = _mm256_srai_epi32(_mm256_add_epi32(even, odd), shift);
        if (channels == 3) {   // the first pixel's fourth value is overwritten by the second's
            const __m256i words = _mm256_packs_epi32(sum, sum);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * x), _mm256_castsi256_si128(words));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * (x + 1)), _mm256_extracti128_si256(words, 1));
        } else {
            out[x] = int16_t(_mm_cvtsi128_si32(_mm256_castsi256_si128(sum)));
            out[x + 1] = int16_t(_mm_cvtsi128_si32(_mm256_extracti128_si256(sum, 1)));
        }
    }
    for (; x < width; ++x)
        HorizontalPixel<Pairs>(pairs, channels, columns, x, out);
}
#endif

using HorizontalPassFunction = void (*)(const int16_t*, int, const Taps&, int, int16_t*);

// The pass unrolled for the tap counts of everyday sizes: enlarging (4 pairs), shrinking up to
// four times (up to 12 pairs); others take the general loop.
template <template <int> class Pass>
HorizontalPassFunction HorizontalPassFor(int pairs)
{
    switch (pairs) {
    case 4: return Pass<4>::Run;
    case 5: return Pass<5>::Run;
    case 6: return Pass<6>::Run;
    case 7: return Pass<7>::Run;
    case 8: return Pass<8>::Run;
    case 9: return Pass<9>::Run;
    case 10: return Pass<10>::Run;
    case 11: return Pass<11>::Run;
    case 12: return Pass<12>::Run;
    default: return Pass<0>::Run;
    }
}

template <int Pairs>
struct PlainPass {
    static constexpr HorizontalPassFunction Run = HorizontalPass<Pairs>;
};

#ifdef KV_AVX2
template <int Pairs>
struct Avx2Pass {
    static constexpr HorizontalPassFunction Run = HorizontalPassAvx2<Pairs>;
};
#endif

HorizontalPassFunction HorizontalPassFor(int pairs)
{
#ifdef KV_AVX2
    if (HasAvx2())
        return HorizontalPassFor<Avx2Pass>(pairs);
#endif
    return HorizontalPassFor<PlainPass>(pairs);
}

#ifdef KV_AVX2
// Sixteen values of a destination row at a time from count (at most 128) rows; returns how far
// it came (a multiple of 16).
__attribute__((target("avx2"))) int VerticalPassAvx2(const int16_t* const* rows, const int32_t* pairWeights,
                                                     int count, int values, uchar* out)
{
    constexpr int shift = WeightBits + MidBits;
    const __m256i round = _mm256_set1_epi32(1 << (shift - 1));
    __m256i weights[64];
    for (int k = 0; k < count; k += 2)
        weights[k / 2] = _mm256_set1_epi32(pairWeights[k / 2]);
    int i = 0;
    for (; i + 16 <= values; i += 16) {
        __m256i low = round;
        __m256i high = round;
        for (int k = 0; k < count; k += 2) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1] + i));
            const __m256i w = weights[k / 2];
            // Within each half: low holds values 0-3 (8-11), high 4-7 (12-15).
            low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w));
            high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w));
        }
        const __m256i words = _mm256_packs_epi32(_mm256_srai_epi32(low, shift), _mm256_srai_epi32(high, shift));
        const __m256i bytes = _mm256_packus_epi16(words, words);
        // Bytes 0-7 sit in the first quarter, 8-15 in the third.
        const __m256i ordered = _mm256_permute4x64_epi64(bytes, 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(ordered));
    }
    return i;
}
#endif

// One destination row from the filtered rows it reads (count of them, an even count: the
// caller pads with a row of zeros).
void VerticalPass(const int16_t* const* rows, const int16_t* weights, int count, int values, uchar* out)
{
    constexpr int shift = WeightBits + MidBits;
    int i = 0;
#if defined(__SSE2__)
    constexpr int MaxPairs = 64;   // more only when shrinking over 20 times: left to the plain loop
    __m128i pairWeights[MaxPairs];
    for (int k = 0; k < count && k / 2 < MaxPairs; k += 2)
        pairWeights[k / 2] = _mm_set1_epi32(WeightPair(weights[k], weights[k + 1]));
#ifdef KV_AVX2
    if (count <= 2 * MaxPairs && HasAvx2()) {
        int32_t scalarWeights[MaxPairs];
        for (int k = 0; k < count; k += 2)
            scalarWeights[k / 2] = WeightPair(weights[k], weights[k + 1]);
        i = VerticalPassAvx2(rows, scalarWeights, count, values, out);
    }
#endif
    const __m128i round = _mm_set1_epi32(1 << (shift - 1));
    for (; count <= 2 * MaxPairs && i + 8 <= values; i += 8) {
        __m128i low = round;
        __m128i high = round;
        for (int k = 0; k < count; k += 2) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + i));
            low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), pairWeights[k / 2]));
            high = _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), pairWeights[k / 2]));
        }
        // Lanczos lobes overshoot below 0 and above 255: the packs saturate.
        const __m128i words = _mm_packs_epi32(_mm_srai_epi32(low, shift), _mm_srai_epi32(high, shift));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, words));
    }
#endif
    for (; i < values; ++i) {
        int32_t sum = 1 << (shift - 1);
        for (int k = 0; k < count; ++k)
            sum += weights[k] * rows[k][i];
        out[i] = uchar(std::clamp(sum >> shift, 0, 255));
    }
}

} // namespace

void LimitResamplerVectors(ResamplerVectors limit)
{
    vectorLimit.store(limit, std::memory_order_relaxed);
}

QImage ResampleImage(const QImage& input, QSize size)
{
    if (input.isNull() || size.isEmpty())
        return {};
    QImage source = input;
    if (source.format() != QImage::Format_RGB888 && source.format() != QImage::Format_Grayscale8)
        source = ConvertedInBands(source, QImage::Format_RGB888);
    if (source.isNull())
        return {};
    if (source.size() == size)
        return source;

    const int channels = source.format() == QImage::Format_RGB888 ? 3 : 1;
    QImage result(size, source.format());
    if (result.isNull())
        return {};
    result.setColorSpace(source.colorSpace());

    const std::shared_ptr<const Taps> rowTaps = TapsFor(source.height(), size.height());
    const std::shared_ptr<const Taps> columnTaps = TapsFor(source.width(), size.width());
    const Taps& rows = *rowTaps;
    const Taps& columns = *columnTaps;
    const int values = size.width() * channels;
    // Entries for every pixel a tap pair may start at, up to the padded taps.
    const int entries = source.width() + columns.stride;
    std::vector<uchar> line((size_t(entries) / 4 + 2) * 4 * size_t(channels) + 16, 0);
    std::vector<int16_t> pairs((size_t(entries) / 4 + 1) * 4 * 8);
    const HorizontalPassFunction horizontalPass = HorizontalPassFor(columns.stride / 2);
    // The filtered rows the current destination row reads, in a ring: each source row is
    // filtered across once, when first needed. One more row of zeros pads an odd count.
    const int ringSize = rows.maxCount;
    // A row has room for the one value past its end that the horizontal pass writes.
    const size_t rowStride = size_t(values) + 1;
    std::vector<int16_t> ring(size_t(ringSize + 1) * rowStride, 0);
    const int16_t* zeros = &ring[size_t(ringSize) * rowStride];
    std::vector<const int16_t*> window(static_cast<size_t>(ringSize + 1));
    int filtered = 0;   // source rows filtered so far

    for (int y = 0; y < size.height(); ++y) {
        const int first = rows.first[size_t(y)];
        const int count = rows.count[size_t(y)];
        for (; filtered < first + count; ++filtered) {
            std::copy_n(source.constScanLine(filtered), source.width() * channels, line.data());
            PairPixels(line.data(), channels, entries, pairs.data());
            horizontalPass(pairs.data(), channels, columns, size.width(), &ring[size_t(filtered % ringSize) * rowStride]);
        }
        for (int k = 0; k < count; ++k)
            window[size_t(k)] = &ring[size_t((first + k) % ringSize) * rowStride];
        window[size_t(count)] = zeros;
        VerticalPass(window.data(), &rows.weights[size_t(y) * size_t(rows.stride)], (count + 1) & ~1, values,
                     result.scanLine(y));
    }
    return result;
}
