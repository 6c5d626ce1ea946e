// The two filter loops dominate the time of a whole normalisation; let GCC vectorise them even
// in builds that are not fully optimised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif

#include "ImageResampler.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double LanczosLobes = 3.0;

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

// For each destination pixel: the first source pixel it reads and its normalised weights.
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights;   // count of destination pixels x stride
    int stride = 0;
};

Taps ComputeTaps(int source, int destination)
{
    Taps taps;
    const double scale = double(source) / destination;
    const double filterScale = std::max(1.0, scale);
    const double support = LanczosLobes * filterScale;
    taps.stride = int(std::ceil(support)) * 2 + 1;
    taps.first.resize(size_t(destination));
    taps.count.resize(size_t(destination));
    taps.weights.assign(size_t(destination) * size_t(taps.stride), 0.0f);
    std::vector<double> w(size_t(taps.stride));
    for (int i = 0; i < destination; ++i) {
        const double center = (i + 0.5) * scale;
        int lo = std::max(int(center - support + 0.5), 0);
        int hi = std::min(int(center + support + 0.5), source);
        hi = std::min(hi, lo + taps.stride);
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
        float* out = &taps.weights[size_t(i) * size_t(taps.stride)];
        for (int x = 0; x < hi - lo; ++x)
            out[x] = float(w[size_t(x)] / total);
    }
    return taps;
}

inline uchar ToByte(float v)
{
    // Lanczos lobes overshoot below 0 and above 255; round half up, which lround() does slower.
    return v <= 0.0f ? 0 : v >= 255.0f ? 255 : uchar(int(v + 0.5f));
}

} // namespace

QImage ResampleImage(const QImage& input, QSize size)
{
    if (input.isNull() || size.isEmpty())
        return {};
    QImage source = input;
    if (source.format() != QImage::Format_RGB888 && source.format() != QImage::Format_Grayscale8)
        source = source.convertToFormat(QImage::Format_RGB888);
    if (source.size() == size)
        return source;

    const int channels = source.format() == QImage::Format_RGB888 ? 3 : 1;
    QImage result(size, source.format());
    if (result.isNull())
        return {};
    result.setColorSpace(source.colorSpace());

    const Taps rows = ComputeTaps(source.height(), size.height());
    const Taps columns = ComputeTaps(source.width(), size.width());
    const int rowValues = source.width() * channels;
    std::vector<float> row(static_cast<size_t>(rowValues));

    for (int y = 0; y < size.height(); ++y) {
        // Vertical pass over whole rows first: contiguous memory, vectorised.
        std::fill(row.begin(), row.end(), 0.0f);
        const float* rw = &rows.weights[size_t(y) * size_t(rows.stride)];
        for (int k = 0; k < rows.count[size_t(y)]; ++k) {
            const uchar* s = source.constScanLine(rows.first[size_t(y)] + k);
            const float w = rw[k];
            float* r = row.data();
            for (int i = 0; i < rowValues; ++i)
                r[i] += w * float(s[i]);
        }
        // Then the horizontal pass on that one row.
        uchar* out = result.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const float* cw = &columns.weights[size_t(x) * size_t(columns.stride)];
            const float* s = row.data() + size_t(columns.first[size_t(x)]) * size_t(channels);
            const int n = columns.count[size_t(x)];
            if (channels == 3) {
                float r = 0, g = 0, b = 0;
                for (int k = 0; k < n; ++k) {
                    r += cw[k] * s[3 * k];
                    g += cw[k] * s[3 * k + 1];
                    b += cw[k] * s[3 * k + 2];
                }
                out[3 * x] = ToByte(r);
                out[3 * x + 1] = ToByte(g);
                out[3 * x + 2] = ToByte(b);
            } else {
                float v = 0;
                for (int k = 0; k < n; ++k)
                    v += cw[k] * s[k];
                out[x] = ToByte(v);
            }
        }
    }
    return result;
}
