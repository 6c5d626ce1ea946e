/*
 * An errno is first reduced to the program's own codes, and a code then picks the message.
 * WriteFailureMessage and IsNoRoom both go through SystemErrorNumber, so a case added there
 * reaches both. The file system is asked only for EACCES with a path, to tell a read-only mount
 * from missing permission.
 */
#include "SystemError.h"

#include "MessageNumbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/statvfs.h>

namespace {

// Walks up to the nearest existing folder, since the path that failed to be written may not exist.
bool OnReadOnlyMount(const QString& path)
{
    QString probe = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < 256 && !probe.isEmpty(); ++depth) {
        struct statvfs info;
        // The first path statvfs accepts decides: for /mnt/new/a.plf without the folder "new",
        // that is /mnt. A failure for whatever reason moves one folder up.
        if (::statvfs(QFile::encodeName(probe).constData(), &info) == 0)
            return (info.f_flag & ST_RDONLY) != 0;
        const QString parent = QFileInfo(probe).path();
        // The root is its own parent, so the walk must end here.
        if (parent == probe)
            break;
        probe = parent;
    }
    return false;
}

} // namespace

int SystemErrorNumber(int errnoValue, const QString& path)
{
    switch (errnoValue) {
    case EROFS:
        return ErrorWriteProtect;
    case EACCES:
        return !path.isEmpty() && OnReadOnlyMount(path) ? ErrorWriteProtect : ErrorNone;
    case ENOSPC:
    case EDQUOT:
        return ErrorDiskFull;
    case EINVAL:
    case ENAMETOOLONG:
    case EILSEQ:
        return ErrorInvalidName;
    case EEXIST:
        return ErrorAlreadyExists;
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case EIO:
        return ErrorDirectory;
    default:
        return ErrorNone;
    }
}

int WriteFailureMessage(int errnoValue, const QString& path, int otherwise)
{
    switch (SystemErrorNumber(errnoValue, path)) {
    case ErrorWriteProtect:
        return Msg::WriteProtected;
    case ErrorDiskFull:
        return Msg::DiskFull;
    default:
        // Only a negative value selects the general message; 0 is returned as given.
        return otherwise >= 0 ? otherwise : Msg::PresentationNotCreated;
    }
}

bool IsNoRoom(int errnoValue)
{
    return SystemErrorNumber(errnoValue) == ErrorDiskFull;
}
