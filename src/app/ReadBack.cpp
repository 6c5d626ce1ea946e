/*
 * Compares a stored file with the bytes it should hold. For a batch, flush each file, call
 * RequestFromMedium on it and later ReadBackMatches with CachedPages::Requested; for a single
 * file, Drop needs no earlier request. The two functions share nothing but the system's page
 * cache.
 */
#include "ReadBack.h"

#include "app/ErrorOut.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void RequestFromMedium(const QString& path)
{
    // Only a hint: a link or a file that cannot be opened is passed over, as ReadBackMatches opens
    // the path again itself.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
    ::close(fd);
}

bool ReadBackMatches(const QString& path, const QByteArray& expected, int* error, CachedPages cached)
{
    if (error)
        *error = 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return FailWithError(error, errno);
    // Clean pages only are dropped; the caller has flushed the file, so all of them are.
    if (cached == CachedPages::Drop)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    struct stat info;
    bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == expected.size();
    int failure = 0;
    // The extra byte keeps the block from being empty when expected is, since a read of 0 bytes
    // would look like the end of the file.
    QByteArray block(qMin<qsizetype>(expected.size() + 1, 1 << 20), Qt::Uninitialized);
    qsizetype offset = 0;
    while (same) {
        const ssize_t n = ::read(fd, block.data(), size_t(block.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            same = false;
        } else if (n == 0) {
            break;
        } else if (offset + n > expected.size()
                   || std::memcmp(block.constData(), expected.constData() + offset, size_t(n)) != 0) {
            same = false;
        } else {
            offset += n;
        }
    }
    ::close(fd);
    // A file cut short after fstat leaves the loop with same still true, so the offset must agree
    // too.
    if (same && offset == expected.size())
        return true;
    return FailWithError(error, failure);
}
