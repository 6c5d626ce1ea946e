// Compares two slide images: the mean structural similarity (SSIM) of their luminance over 8 x 8
// windows, the second image scaled to the first's size when they differ. Prints one number.
// Usage: slide-similarity A B

#include <QCoreApplication>
#include <QImage>

#include <cmath>
#include <cstdio>

// Both pictures become 8-bit grey of one size, and the same window walks over them; its means,
// variances and covariance give a score, and all scores weigh equally in the average. The exit
// code is 2 for a wrong argument count, 1 for an image that did not load, and 0 once a score is
// printed, however low.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QImage a(QString::fromLocal8Bit(argv[1]));
    QImage b(QString::fromLocal8Bit(argv[2]));
    if (a.isNull() || b.isNull())
        return 1;
    a = a.convertToFormat(QImage::Format_Grayscale8);
    b = b.convertToFormat(QImage::Format_Grayscale8);
    // The loops take their bounds from a alone and read b at the same coordinates, so the sizes
    // must match.
    if (b.size() != a.size())
        b = b.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double c1 = 6.5025, c2 = 58.5225;   // (0.01 * 255)^2, (0.03 * 255)^2
    double sum = 0;
    int windows = 0;
    // Windows overlap by half, and an incomplete one is skipped: at width 18 they start at 0, 4
    // and 8, leaving columns 16 and 17 unread.
    for (int y = 0; y + 8 <= a.height(); y += 4) {
        for (int x = 0; x + 8 <= a.width(); x += 4) {
            double ma = 0, mb = 0;
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i) {
                    ma += a.constScanLine(y + j)[x + i];
                    mb += b.constScanLine(y + j)[x + i];
                }
            ma /= 64;
            mb /= 64;
            double va = 0, vb = 0, cov = 0;
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i) {
                    const double da = a.constScanLine(y + j)[x + i] - ma;
                    const double db = b.constScanLine(y + j)[x + i] - mb;
                    va += da * da;
                    vb += db * db;
                    cov += da * db;
                }
            // Divided by 64 - 1, the sample variance.
            va /= 63;
            vb /= 63;
            cov /= 63;
            // c1 and c2 keep the divisor above zero: two black windows score 1.
            sum += ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
            ++windows;
        }
    }
    // An image under 8 pixels either way has no window and prints 0.0000, even against itself.
    std::printf("%.4f\n", windows ? sum / windows : 0.0);
    return 0;
}
