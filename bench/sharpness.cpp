// Benchmark helper, not part of the program: how close the resized pixels come to a
// full-resolution Lanczos reference, before any JPEG encoding. Decodes and resizes a photo the
// way normalisation does and prints the SSIM (luma, 8 x 8 windows) of ours and of another
// tool's result against the reference.
//   sharpness PHOTO.jpg REFERENCE.png OTHER.png
#include "imaging/FitToBox.h"
#include "imaging/CIkFile.h"
#include "imaging/ImageEffects.h"
#include "imaging/JpegSegments.h"

#include <QFile>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::vector<double> Luma(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::vector<double> y(size_t(rgb.width()) * size_t(rgb.height()));
    for (int row = 0; row < rgb.height(); ++row) {
        const uchar* p = rgb.constScanLine(row);
        for (int x = 0; x < rgb.width(); ++x)
            y[size_t(row) * size_t(rgb.width()) + size_t(x)] = 0.299 * p[3 * x] + 0.587 * p[3 * x + 1] + 0.114 * p[3 * x + 2];
    }
    return y;
}

double Ssim(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    const int w = a.width(), h = a.height();
    const std::vector<double> x = Luma(a), y = Luma(b);
    const double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
    double total = 0;
    int windows = 0;
    for (int top = 0; top + 8 <= h; top += 4) {
        for (int left = 0; left + 8 <= w; left += 4) {
            double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i) {
                    const size_t k = size_t(top + j) * size_t(w) + size_t(left + i);
                    sx += x[k]; sy += y[k]; sxx += x[k] * x[k]; syy += y[k] * y[k]; sxy += x[k] * y[k];
                }
            const double n = 64, mx = sx / n, my = sy / n;
            const double vx = sxx / n - mx * mx, vy = syy / n - my * my, cxy = sxy / n - mx * my;
            total += ((2 * mx * my + c1) * (2 * cxy + c2)) / ((mx * mx + my * my + c1) * (vx + vy + c2));
            ++windows;
        }
    }
    return total / windows;
}

// The pixels normalisation would encode: decoded (shrunk by the decoder to no less than the
// box, margin 1 as normalisation does), 24 bits, resized, turned upright.
QImage OurPixels(const QString& path, double margin)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    CIkFile file;
    file.SetFileData(path, data);
    if (!file.ReadHeader())
        return {};
    const ExifOrientation exif = ReadExifOrientation(data);
    const QSize original(file.ImageWidth(), file.ImageHeight());
    const QSize fitted = FitToBox(original, FitMode::Image);
    file.SetDecodeSize(fitted * margin);
    QImage image = ConvertTo24Bits(file.LoadImage());
    if (image.isNull())
        return {};
    image = ResizeImage(std::move(image), fitted.width(), fitted.height());
    if (exif.status == ExifOrientation::Status::Found)
        image = TurnUpright(std::move(image), exif.value);
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // An optional fifth argument tries another decoding margin and prints the time it took.
    if (argc == 5) {
        QElapsedTimer t;
        t.start();
        QImage ours;
        for (int i = 0; i < 5; ++i)
            ours = OurPixels(QString::fromLocal8Bit(argv[1]), std::atof(argv[4]));
        const QImage reference(QString::fromLocal8Bit(argv[2]));
        std::printf("margin %s: %.4f, %.1f ms\n", argv[4], Ssim(ours, reference), t.elapsed() / 5.0);
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: sharpness PHOTO.jpg REFERENCE.png OTHER.png\n");
        return 2;
    }
    const QImage ours = OurPixels(QString::fromLocal8Bit(argv[1]), 1.0);
    const QImage reference(QString::fromLocal8Bit(argv[2]));
    const QImage other(QString::fromLocal8Bit(argv[3]));
    std::printf("%.4f %.4f\n", Ssim(ours, reference), Ssim(other, reference));
    return 0;
}
