// Writes the program's icon into an icon theme folder: DIR/<n>x<n>/apps/NAME.png at the usual
// sizes and DIR/scalable/apps/NAME.svg, all drawn by the same code as the window's icon. Run by
// the build; needs no display.
#include "ui/Artwork.h"

#include <QDir>
#include <QPainter>
#include <QString>
#include <QSvgGenerator>

#include <cstdio>

namespace {

bool WriteSvg(const QString& file)
{
    QSvgGenerator svg;
    svg.setFileName(file);
    svg.setSize(QSize(24, 24));
    svg.setViewBox(QRectF(0, 0, 24, 24));
    svg.setTitle(QStringLiteral("Korvantaplex"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    Artwork::PaintApplicationIcon(painter);
    return painter.end();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s THEME-FOLDER NAME\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(side);
        const QString file = apps + u'/' + name + QStringLiteral(".png");
        if (!QDir().mkpath(apps) || !Artwork::ApplicationIconImage(side).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    const QString scalable = folder + QStringLiteral("/scalable/apps");
    const QString svg = scalable + u'/' + name + QStringLiteral(".svg");
    if (!QDir().mkpath(scalable) || !WriteSvg(svg)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg));
        return 1;
    }
    return 0;
}
