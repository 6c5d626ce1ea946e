/*
 * Claims a name by creating its file, then tries again, up to 64 times, while an image twin of
 * that name exists.
 */
#include "TempName.h"

#include "app/ProbeFile.h"

#include <QFile>

QString MakeTempName(const QString& folder)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString path = CreateProbeFile(folder);
        if (path.isEmpty())
            return {};
        const QString stem = path.chopped(4);   // without ".tmp"
        if (QFile::exists(stem + QStringLiteral(".jpg")) || QFile::exists(stem + QStringLiteral(".bmp"))) {
            // Gives the claim back, so a passed-over name leaves no empty file behind.
            QFile::remove(path);
            continue;
        }
        return path;
    }
    return {};
}
