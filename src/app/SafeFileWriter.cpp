#include "SafeFileWriter.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Fail(int* error, int number)
{
    if (error)
        *error = number;
    return false;
}

bool WriteAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, p, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {   // should not happen for a regular file; do not spin
            errno = EIO;
            return false;
        }
        p += written;
        left -= written;
    }
    return true;
}

} // namespace

bool WriteFileSafely(const QString& path, const QByteArray& data, int* error,
                     const QString& temporaryPath, bool syncToDisk)
{
    if (error)
        *error = 0;
    QByteArray temporary;
    int fd = -1;
    if (!temporaryPath.isEmpty()) {
        temporary = QFile::encodeName(temporaryPath);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    } else {
        temporary = QFile::encodeName(path) + ".XXXXXX";
        fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd >= 0)
            ::fchmod(fd, 0644);   // mkostemp makes 0600; a finished image is an ordinary file
    }
    if (fd < 0)
        return Fail(error, errno);

    bool ok = WriteAll(fd, data);
    if (ok && syncToDisk)
        ok = ::fsync(fd) == 0;
    int failure = ok ? 0 : errno;
    // close() may be where a network or removable medium reports the failed write.
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        return Fail(error, failure);
    }
    return true;
}
