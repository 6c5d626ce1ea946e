#include "TestEnvironment.h"
#include "imaging/ImageResampler.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTest>

#include <cmath>
#include <vector>

namespace {

// The filter the resampler stands for, in plain double precision: Lanczos 3, widened by the
// scale when shrinking, the weights of each pixel summing to 1.
std::vector<std::vector<std::pair<int, double>>> Weights(int source, int destination)
{
    // Source pixels per destination pixel: 1024 to 160 gives 6.4, so the filter reaches 3 * 6.4 =
    // 19.2 source pixels to each side. When enlarging, widen stays at 1 and the reach at 3 pixels.
    const double scale = double(source) / destination;
    const double widen = std::max(1.0, scale);
    // The test for 0 avoids 0 / 0, which does occur: shrinking by 3, the first centre is 1.5,
    // exactly the middle of source pixel 1.
    const auto sinc = [](double x) { return x == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x); };
    std::vector<std::vector<std::pair<int, double>>> all(static_cast<size_t>(destination));
    for (int i = 0; i < destination; ++i) {
        // Pixels are measured at their middles. Shrinking by 2, destination pixel 0 has its centre
        // at 1.0, halfway between source pixels 0 and 1 (0.5 and 1.5), which therefore weigh the
        // same.
        const double center = (i + 0.5) * scale;
        double total = 0;
        for (int x = 0; x < source; ++x) {
            const double t = (x + 0.5 - center) / widen;
            if (std::abs(t) < 3) {
                all[size_t(i)].emplace_back(x, sinc(t) * sinc(t / 3));
                total += all[size_t(i)].back().second;
            }
        }
        // Near a border part of the filter falls outside the image and those pixels are simply
        // absent. Dividing by the sum of the weights that remain keeps the brightness there; a
        // source of one pixel ends up with weight 1.
        for (auto& [x, w] : all[size_t(i)])
            w /= total;
    }
    return all;
}

// Works in two passes, rows first and then columns, which is possible because the filter is a
// product of a horizontal and a vertical part. Any format other than Grayscale8 is read as three
// bytes a pixel.
QImage Reference(const QImage& source, QSize size)
{
    const int channels = source.format() == QImage::Format_Grayscale8 ? 1 : 3;
    const auto columns = Weights(source.width(), size.width());
    const auto rows = Weights(source.height(), size.height());
    // The intermediate values stay doubles, neither rounded nor clamped, so overshoot from the
    // first pass still counts in the second and rounding happens once, at the end.
    std::vector<double> across(size_t(source.height()) * size_t(size.width()) * size_t(channels));
    for (int y = 0; y < source.height(); ++y) {
        const uchar* line = source.constScanLine(y);
        for (int x = 0; x < size.width(); ++x)
            for (int c = 0; c < channels; ++c) {
                double v = 0;
                for (const auto& [sx, w] : columns[size_t(x)])
                    v += w * line[sx * channels + c];
                across[(size_t(y) * size_t(size.width()) + size_t(x)) * size_t(channels) + size_t(c)] = v;
            }
    }
    QImage result(size, source.format());
    // Here x counts channel values, not pixels: an RGB row 5 pixels wide runs from 0 to 14,
    // matching the way across is packed.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() * channels; ++x) {
            double v = 0;
            for (const auto& [sy, w] : rows[size_t(y)])
                v += w * across[size_t(sy) * size_t(size.width()) * size_t(channels) + size_t(x)];
            // The negative lobes can push a sum outside the range of a byte. Without the clamp,
            // 260 would wrap to 4.
            result.scanLine(y)[x] = uchar(std::clamp(std::lround(v), 0L, 255L));
        }
    return result;
}

// Noise over gradients: every value from 0 to 255, edges that make the lobes overshoot.
QImage Noise(QSize size, QImage::Format format)
{
    QImage image(size, format);
    // A fixed seed gives the same image on every run, so a failure can be repeated.
    quint32 seed = 99;
    for (int y = 0; y < size.height(); ++y) {
        uchar* line = image.scanLine(y);
        // Goes over the whole stride, padding included: 333 RGB pixels take 999 bytes in a line of
        // 1000.
        for (int i = 0; i < image.bytesPerLine(); ++i) {
            seed = seed * 1103515245u + 12345u;
            // The top four bits choose noise for 4 of their 16 values, and the eight bits below
            // them supply the noise byte. The other bytes follow a gradient that wraps at 256,
            // which adds sharp edges of its own.
            line[i] = (seed >> 28) < 4 ? uchar(seed >> 20) : uchar(i * 3 + y * 5);
        }
    }
    return image;
}

// The noise image of the current row of AddSizes.
QImage RowSource()
{
    QFETCH(QSize, from);
    QFETCH(bool, grey);
    return Noise(from, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
}

} // namespace

class ImageResamplerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesTheFilter_data();
    void matchesTheFilter();
    void flatStaysFlat();
    void sameBytesOnOlderProcessors_data();
    void sameBytesOnOlderProcessors();
};

// The sizes both tests take: everyday ones and the edges of the rows.
static void AddSizes()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<bool>("grey");
    QTest::newRow("photo decoded at 3/8") << QSize(1500, 1125) << QSize(1024, 768) << false;
    QTest::newRow("photo decoded at 1/2") << QSize(2000, 1500) << QSize(1024, 768) << false;
    QTest::newRow("thumbnail") << QSize(1024, 768) << QSize(160, 120) << false;
    QTest::newRow("enlarged") << QSize(640, 480) << QSize(1024, 768) << false;
    QTest::newRow("thin strip") << QSize(5000, 10) << QSize(1024, 2) << false;
    QTest::newRow("shrunk 40 times") << QSize(4000, 120) << QSize(100, 3) << false;
    QTest::newRow("to one pixel") << QSize(300, 200) << QSize(1, 1) << false;
    // The edges of the rows: the loads take 16 bytes and 8 values at a time, so every width
    // that is no multiple of them, and images of a pixel or a few, in both formats.
    const struct {
        const char* name;
        QSize from;
        QSize to;
    } edges[] = {
        {"one pixel enlarged", QSize(1, 1), QSize(5, 3)},
        {"one pixel to a row", QSize(1, 1), QSize(17, 1)},
        {"one column shrunk", QSize(1, 37), QSize(1, 12)},
        {"one column enlarged", QSize(1, 5), QSize(3, 16)},
        {"one row shrunk", QSize(41, 1), QSize(13, 1)},
        {"one row enlarged", QSize(7, 1), QSize(23, 2)},
        {"tiny enlarged", QSize(3, 2), QSize(97, 61)},
        {"odd sizes enlarged", QSize(333, 251), QSize(1021, 769)},
        {"odd widths shrunk", QSize(1001, 7), QSize(331, 3)},
        {"shrunk by 2", QSize(998, 10), QSize(499, 5)},
        {"shrunk by 3", QSize(999, 9), QSize(333, 3)},
        {"shrunk by 4", QSize(1002, 12), QSize(250, 3)},
        {"shrunk by 20", QSize(2020, 60), QSize(101, 3)},
        {"thumbnail, odd height", QSize(1024, 683), QSize(160, 107)},
    };
    for (const auto& edge : edges) {
        QTest::newRow(qPrintable(QStringLiteral("%1, RGB").arg(QLatin1String(edge.name)))) << edge.from << edge.to << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, grey").arg(QLatin1String(edge.name)))) << edge.from << edge.to << true;
    }
}

void ImageResamplerTest::matchesTheFilter_data()
{
    AddSizes();
}

void ImageResamplerTest::matchesTheFilter()
{
    QFETCH(QSize, to);
    const QImage source = RowSource();
    const QImage ours = ResampleImage(source, to);
    QCOMPARE(ours.size(), to);
    QCOMPARE(ours.format(), source.format());
    const QImage expected = Reference(source, to);
    const int channels = source.format() == QImage::Format_Grayscale8 ? 1 : 3;
    int largest = 0;
    for (int y = 0; y < to.height(); ++y)
        for (int x = 0; x < to.width() * channels; ++x)
            largest = std::max(largest, std::abs(ours.constScanLine(y)[x] - expected.constScanLine(y)[x]));
    // Fixed point is allowed a rounding step, nothing more.
    QVERIFY2(largest <= 1, qPrintable(QStringLiteral("largest difference %1").arg(largest)));
}

void ImageResamplerTest::flatStaysFlat()
{
    // The weights of every pixel sum exactly to one: no level drifts, even at 0 and 255.
    for (const QColor colour : {QColor(0, 0, 0), QColor(255, 255, 255), QColor(17, 128, 254)}) {
        QImage source(777, 333, QImage::Format_RGB888);
        source.fill(colour);
        // One moderate reduction, one enlargement and one reduction by 111, where a filter 666
        // pixels wide spreads the weight over very many small shares.
        for (const QSize to : {QSize(160, 69), QSize(1024, 439), QSize(7, 3)}) {
            const QImage ours = ResampleImage(source, to);
            // Unlike the comparison with the model, no difference of 1 is tolerated here. The
            // three unequal channels of the last colour would also reveal channels being mixed up.
            for (int y = 0; y < to.height(); ++y)
                for (int x = 0; x < to.width(); ++x)
                    QCOMPARE(ours.pixelColor(x, y), colour);
        }
    }
}

void ImageResamplerTest::sameBytesOnOlderProcessors_data()
{
    AddSizes();
}

void ImageResamplerTest::sameBytesOnOlderProcessors()
{
    // The loops for processors without AVX2 (or SSSE3) run here too, however new this one is:
    // a photo must come out the same on every computer.
    QFETCH(QSize, to);
    const QImage source = RowSource();
    const QImage widest = ResampleImage(source, to);
    const auto restore = qScopeGuard([] { LimitResamplerVectors(ResamplerVectors::Widest); });
    for (const ResamplerVectors limit : {ResamplerVectors::Ssse3, ResamplerVectors::Sse2}) {
        LimitResamplerVectors(limit);
        const QImage held = ResampleImage(source, to);
        QVERIFY2(held == widest, limit == ResamplerVectors::Ssse3 ? "SSSE3" : "SSE2");
    }
}

KV_TEST_MAIN(ImageResamplerTest, QCoreApplication)
#include "ImageResamplerTest.moc"
