/*
 * Averages factor x factor blocks of decoded planes straight into RGB888 pixels, one output row at
 * a time. For each row AddRows clears and refills one line of column sums per plane, Span gives
 * the true extent of blocks cut off at the right and bottom edges, and sum over count is the
 * block's mean. The 4:2:0 path then puts the three means through the matrix, which YCbCrMatrixFor
 * can supply; the RGB path only rounds them.
 */
#include "ShrunkYCbCr.h"

#include <algorithm>
#include <bit>
#include <vector>

std::optional<YCbCrMatrix> YCbCrMatrixFor(int matrixCoefficients, bool fullRange)
{
    switch (matrixCoefficients) {
    case 1:   // BT.709
        return YCbCrMatrix{0.2126, 0.0722, fullRange};
    case 2:   // unspecified: read as BT.601, as the decoding library does
    case 5:   // BT.470 System B/G
    case 6:   // BT.601
        return YCbCrMatrix{0.299, 0.114, fullRange};
    case 9:   // BT.2020 non-constant luminance
        return YCbCrMatrix{0.2627, 0.0593, fullRange};
    default:
        return std::nullopt;
    }
}

namespace {

// Adds the samples of rows [first, end) of a plane into per-column block sums.
template <typename Sample>
void AddRows(const std::uint8_t* plane, int stride, int first, int end, int width, int block,
             std::vector<std::uint32_t>& sums)
{
    // A block of 8 gives shift 3, so columns 0 to 7 add to sum 0. A chroma block of 1 (factor 2)
    // gives shift 0 and each sample keeps its own sum.
    const int shift = std::countr_zero(unsigned(block));   // blocks are powers of two
    for (int row = first; row < end; ++row) {
        // The stride counts bytes, so it is applied before the cast to Sample; widening row first
        // keeps the offset of a large plane from overflowing int.
        const auto line = reinterpret_cast<const Sample*>(plane + qsizetype(row) * stride);
        for (int x = 0; x < width; ++x)
            sums[size_t(x >> shift)] += line[x];
    }
}

void AddRows(int bitDepth, const std::uint8_t* plane, int stride, int first, int end, int width, int block,
             std::vector<std::uint32_t>& sums)
{
    // The vectors are reused for each output row, so the previous row's sums must go first. 32
    // bits are enough: the largest block, 64 samples of 65535, adds up to 4194240.
    std::fill(sums.begin(), sums.end(), 0u);
    if (bitDepth > 8)
        AddRows<std::uint16_t>(plane, stride, first, end, width, block, sums);
    else
        AddRows<std::uint8_t>(plane, stride, first, end, width, block, sums);
}

// How many samples of a line of `size` fall into block `index` of `block` samples.
int Span(int index, int block, int size)
{
    // For size 13 and block 8, index 0 gives 8 and index 1 gives 5. The result stays above zero
    // only while index * block < size, which the rounded-up output sizes ensure, so no mean
    // divides by zero.
    return std::min(block, size - index * block);
}

} // namespace

QImage ShrunkRgbFrom420(const Planes420& p, int factor, const YCbCrMatrix& m)
{
    if ((factor != 2 && factor != 4 && factor != 8) || p.width <= 0 || p.height <= 0 || !p.y
        || !p.cb || !p.cr || p.bitDepth < 8 || p.bitDepth > 16)
        return {};
    const int outWidth = (p.width + factor - 1) / factor;
    const int outHeight = (p.height + factor - 1) / factor;
    const int chromaWidth = (p.width + 1) / 2;
    const int chromaHeight = (p.height + 1) / 2;
    // Half the luma block covers the same picture area, and rounding up twice still gives outWidth
    // columns: width 13 at factor 4 has 7 chroma samples, in blocks of 2, for 4 pixels.
    const int chromaBlock = factor / 2;
    QImage image(outWidth, outHeight, QImage::Format_RGB888);
    if (image.isNull())
        return {};

    // Samples are brought to 8 bits first; then Y' = (Y - yOffset) * yScale and
    // C' = (C - 128) * cScale, then the matrix of the standard.
    const double toEight = 1.0 / double(1 << (p.bitDepth - 8));
    const double yOffset = m.fullRange ? 0.0 : 16.0;
    // Limited-range luma of 235 becomes (235 - 16) * 255 / 219 = 255.
    const double yScale = m.fullRange ? 1.0 : 255.0 / 219.0;
    const double cScale = m.fullRange ? 1.0 : 255.0 / 224.0;
    const double kg = 1.0 - m.kr - m.kb;
    const double crToR = 2.0 * (1.0 - m.kr) * cScale;
    const double cbToB = 2.0 * (1.0 - m.kb) * cScale;
    // Green is what remains of luma once red and blue are taken out, hence the division by kg.
    // Full-range BT.601 gives about -0.344 here and -0.714 for crToG.
    const double cbToG = -2.0 * m.kb * (1.0 - m.kb) / kg * cScale;
    const double crToG = -2.0 * m.kr * (1.0 - m.kr) / kg * cScale;

    std::vector<std::uint32_t> ySums(static_cast<size_t>(outWidth)), cbSums(ySums), crSums(ySums);
    // Clamping comes before the cast because a double outside uchar's range has no defined
    // conversion; 255.5 still truncates to 255.
    const auto clamp = [](double v) { return uchar(std::clamp(v, 0.0, 255.0) + 0.5); };
    for (int oy = 0; oy < outHeight; ++oy) {
        const int yRows = Span(oy, factor, p.height);
        const int cRows = Span(oy, chromaBlock, chromaHeight);
        AddRows(p.bitDepth, p.y, p.yStride, oy * factor, oy * factor + yRows, p.width, factor, ySums);
        AddRows(p.bitDepth, p.cb, p.cbStride, oy * chromaBlock, oy * chromaBlock + cRows, chromaWidth, chromaBlock, cbSums);
        AddRows(p.bitDepth, p.cr, p.crStride, oy * chromaBlock, oy * chromaBlock + cRows, chromaWidth, chromaBlock, crSums);
        uchar* to = image.scanLine(oy);
        for (int ox = 0; ox < outWidth; ++ox, to += 3) {
            // Dividing by toEight folds the depth scaling into the count: 16 samples of 10 bits
            // count as 64, so a sum of 16 * 512 gives 128.
            const double yCount = double(yRows * Span(ox, factor, p.width)) / toEight;
            const double cCount = double(cRows * Span(ox, chromaBlock, chromaWidth)) / toEight;
            const double y = (ySums[size_t(ox)] / yCount - yOffset) * yScale;
            const double cb = cbSums[size_t(ox)] / cCount - 128.0;
            const double cr = crSums[size_t(ox)] / cCount - 128.0;
            to[0] = clamp(y + crToR * cr);
            to[1] = clamp(y + cbToG * cb + crToG * cr);
            to[2] = clamp(y + cbToB * cb);
        }
    }
    return image;
}

QImage ShrunkRgbFromPlanes(const PlanesRgb& p, int factor)
{
    if ((factor != 2 && factor != 4 && factor != 8) || p.width <= 0 || p.height <= 0 || !p.r || !p.g || !p.b
        || p.bitDepth < 8 || p.bitDepth > 16)
        return {};
    const int outWidth = (p.width + factor - 1) / factor;
    const int outHeight = (p.height + factor - 1) / factor;
    QImage image(outWidth, outHeight, QImage::Format_RGB888);
    if (image.isNull())
        return {};
    const double toEight = 1.0 / double(1 << (p.bitDepth - 8));
    std::vector<std::uint32_t> rSums(static_cast<size_t>(outWidth)), gSums(rSums), bSums(rSums);
    // Deep samples can average above 255: 10-bit white gives 1023 / 4 = 255.75, which rounding
    // would carry to 256 without the limit. Sums are unsigned, so no lower limit is needed.
    const auto mean = [](std::uint32_t sum, double count) { return uchar(std::min(255.0, sum / count + 0.5)); };
    for (int oy = 0; oy < outHeight; ++oy) {
        const int rows = Span(oy, factor, p.height);
        const int first = oy * factor;
        AddRows(p.bitDepth, p.r, p.rStride, first, first + rows, p.width, factor, rSums);
        AddRows(p.bitDepth, p.g, p.gStride, first, first + rows, p.width, factor, gSums);
        AddRows(p.bitDepth, p.b, p.bStride, first, first + rows, p.width, factor, bSums);
        // Fetched anew for each row, since QImage pads its lines to 4 bytes and the pointer cannot
        // simply run on.
        uchar* to = image.scanLine(oy);
        for (int ox = 0; ox < outWidth; ++ox, to += 3) {
            const double count = double(rows * Span(ox, factor, p.width)) / toEight;
            to[0] = mean(rSums[size_t(ox)], count);
            to[1] = mean(gSums[size_t(ox)], count);
            to[2] = mean(bSums[size_t(ox)], count);
        }
    }
    return image;
}
