/*
 * Tries up to 64 random names in the folder, letting the exclusive open itself decide whether a
 * name is free.
 */
#include "ProbeFile.h"

#include "TextPaths.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

QString CreateProbeFile(const QString& folder, int* error)
{
    int failure = EEXIST;
    for (int attempt = 0; attempt < 64; ++attempt) {
        // The number is not padded, so 0x1A2B gives "C431A2B.tmp".
        const QString path = JoinPath(folder, QStringLiteral("C43")
            + QString::number(QRandomGenerator::global()->generate(), 16).toUpper() + QStringLiteral(".tmp"));
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::close(fd);
            if (error)
                *error = 0;
            return path;
        }
        // Only a taken name earns another try; after 64 collisions the caller gets EEXIST.
        failure = errno;
        if (failure != EEXIST)
            break;   // the folder is gone or not writable: more attempts will not help
    }
    if (error)
        *error = failure;
    return {};
}
