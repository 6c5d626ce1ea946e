#pragma once

#include <QImage>

#include <cstdint>
#include <optional>

// Decoders of video-coded photos (HEIF, AVIF) hand out luma and half-size chroma planes. When the
// picture is to be shrunk anyway, averaging the planes first and turning the result into RGB
// does a quarter of the work of a full-size colour conversion, and never holds a full-size RGB
// copy of a 12-megapixel photo.

// The weights of red and blue in luma, and whether samples use the full 0-255 range.
struct YCbCrMatrix {
    double kr = 0.299;
    double kb = 0.114;
    bool fullRange = true;
};

// The matrix for an H.273 matrix_coefficients value; nothing for sets this code does not turn
// (RGB, YCgCo, constant luminance, ...).
std::optional<YCbCrMatrix> YCbCrMatrixFor(int matrixCoefficients, bool fullRange);

// 4:2:0 planes: chroma planes have (width + 1) / 2 x (height + 1) / 2 samples. Samples of 8
// bits take a byte, deeper ones (up to 16 bits) two in the machine's order; strides in bytes.
struct Planes420 {
    int bitDepth = 8;
    const std::uint8_t* y = nullptr;
    int yStride = 0;
    const std::uint8_t* cb = nullptr;
    int cbStride = 0;
    const std::uint8_t* cr = nullptr;
    int crStride = 0;
    int width = 0;
    int height = 0;
};

// Format_RGB888 of (width / factor) x (height / factor), rounded up; each pixel the mean of its
// factor x factor block (partial at the right and bottom edges). factor is 2, 4 or 8; a null
// image for anything else or when memory runs out.
QImage ShrunkRgbFrom420(const Planes420& planes, int factor, const YCbCrMatrix& matrix);

// Full-size planes of red, green and blue (the form libheif builds a grid's canvas in), samples
// as in Planes420.
struct PlanesRgb {
    int bitDepth = 8;
    const std::uint8_t* r = nullptr;
    int rStride = 0;
    const std::uint8_t* g = nullptr;
    int gStride = 0;
    const std::uint8_t* b = nullptr;
    int bStride = 0;
    int width = 0;
    int height = 0;
};

// The same shrinking for RGB planes: each pixel the mean of its block, brought to 8 bits.
QImage ShrunkRgbFromPlanes(const PlanesRgb& planes, int factor);
