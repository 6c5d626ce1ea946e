// Writes the program's icon into an icon theme folder as DIR/<n>x<n>/apps/NAME.png, drawn by the
// same code as the window's icon. Run by the build; needs no display.
#include "ui/Artwork.h"

#include <QDir>
#include <QString>

#include <cstdio>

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
    return 0;
}
