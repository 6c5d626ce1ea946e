#include "TempName.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

QString MakeTempName(const QString& folder)
{
    const QDir dir(folder);
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString stem = QStringLiteral("C43")
            + QString::number(QRandomGenerator::global()->generate(), 16).toUpper();
        const QString path = dir.filePath(stem + QStringLiteral(".tmp"));
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};   // the folder is gone or not writable: more attempts will not help
        }
        ::close(fd);
        if (QFile::exists(dir.filePath(stem + QStringLiteral(".jpg")))
            || QFile::exists(dir.filePath(stem + QStringLiteral(".bmp")))) {
            QFile::remove(path);
            continue;
        }
        return path;
    }
    return {};
}
