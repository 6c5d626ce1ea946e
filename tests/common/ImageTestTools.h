#pragma once

// Helpers shared by the imaging tests: running the independent tools (ImageMagick, exiftool,
// djpeg) and making test pictures. Header-only so each test takes what it needs.

#include "TestFiles.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <cmath>

namespace ImageTestTools {

// Runs a tool and returns its standard output; ok is false when it did not exit with 0.
inline QByteArray RunTool(const QString& program, const QStringList& args, bool* ok = nullptr,
                          const QByteArray& input = QByteArray())
{
    QProcess process;
    process.start(program, args);
    if (!input.isEmpty()) {
        process.write(input);
    }
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(60000);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return process.readAllStandardOutput();
}

using ::ReadBytes;
using ::WriteBytes;

// target made by ImageMagick's convert from source, or (when args begin with "-size") from what
// args draw; empty when convert failed.
inline QString MadeByConvert(const QString& source, const QStringList& args, const QString& target)
{
    const QStringList input = args.value(0) == QLatin1String("-size") ? QStringList() : QStringList{source};
    bool ok = false;
    RunTool(QStringLiteral("convert"), input + args + QStringList{target}, &ok);
    return ok ? target : QString();
}

// A picture that tells its orientation apart: four differently coloured quadrants (red top
// left, green top right, blue bottom left, yellow bottom right) over a soft gradient.
inline QImage QuadrantPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            QColor c = !bottom ? (right ? QColor(40, 200, 40) : QColor(220, 30, 30))
                               : (right ? QColor(230, 220, 40) : QColor(30, 40, 210));
            image.setPixelColor(x, y, c);
        }
    }
    return image;
}

// Which quadrant colour lies at a relative position of an image (0..1), or '?' when none is
// clearly there. r, g, b, y as in QuadrantPicture.
inline char QuadrantAt(const QImage& image, double rx, double ry)
{
    const QColor c = image.pixelColor(int(rx * (image.width() - 1)), int(ry * (image.height() - 1)));
    const auto near = [&](int r, int g, int b) {
        return std::abs(c.red() - r) < 50 && std::abs(c.green() - g) < 50 && std::abs(c.blue() - b) < 50;
    };
    if (near(220, 30, 30)) return 'r';
    if (near(40, 200, 40)) return 'g';
    if (near(30, 40, 210)) return 'b';
    if (near(230, 220, 40)) return 'y';
    return '?';
}

// The four corners' quadrant colours, clockwise from top left, e.g. "rgyb" for the original.
inline QString Corners(const QImage& image)
{
    QString s;
    for (const auto& p : {std::pair{0.1, 0.1}, std::pair{0.9, 0.1}, std::pair{0.9, 0.9}, std::pair{0.1, 0.9}})
        s += QLatin1Char(QuadrantAt(image, p.first, p.second));
    return s;
}

// Random pixels: the largest JPEG files a picture of this size makes.
inline QImage NoisePicture(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random{seed};
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = random.generate() | 0xFF000000u;
    }
    return image;
}

// A photo-like picture with detail at every scale, for size and speed tests.
inline QImage DetailedPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            line[3 * x] = uchar((x * 255) / std::max(1, width - 1));
            line[3 * x + 1] = uchar((y * 255) / std::max(1, height - 1));
            line[3 * x + 2] = uchar(128 + 127 * std::sin(x * 0.05) * std::cos(y * 0.07));
        }
    }
    return image;
}

// Largest and mean difference of the channel values of two images (256 if sizes differ).
struct Difference {
    int largest = 256;
    double mean = 256;
};

inline Difference Compare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return {};
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    Difference d{0, 0};
    double total = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i) {
            const int delta = std::abs(int(p[i]) - int(q[i]));
            d.largest = std::max(d.largest, delta);
            total += delta;
        }
    }
    d.mean = total / (double(x.width()) * x.height() * 3);
    return d;
}

inline int MaxDifference(const QImage& a, const QImage& b) { return Compare(a, b).largest; }
inline double MeanDifference(const QImage& a, const QImage& b) { return Compare(a, b).mean; }

inline QByteArray FromHex(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

// The first quantisation table of a JPEG's own image, after its leading APP segments (an Exif
// thumbnail there has tables of its own). It depends on the encoding quality only, so two files
// with equal tables were written at the same quality. Empty when there is none.
inline QByteArray MainQuantisationTable(const QByteArray& jpeg)
{
    const auto at = [&](qsizetype i) { return i < jpeg.size() ? quint8(jpeg[i]) : 0; };
    qsizetype pos = 2;
    while (at(pos) == 0xFF && at(pos + 1) >= 0xE0 && at(pos + 1) <= 0xEF)
        pos += 2 + (at(pos + 2) << 8 | at(pos + 3));
    const qsizetype dqt = jpeg.indexOf(QByteArray("\xFF\xDB", 2), pos);
    if (dqt < 0 || dqt + 4 > jpeg.size())
        return QByteArray();
    return jpeg.mid(dqt, 2 + (at(dqt + 2) << 8 | at(dqt + 3)));
}

} // namespace ImageTestTools
