/*
 * Opens and reads regular files only, with a bound on the bytes taken in. Both open functions pass
 * their descriptor through TakeRegular, which closes what it refuses, so the caller gets either -1
 * or a descriptor it must close. ReadInputFile adds ReadInputDescriptor, which sets the size limit
 * on top of ReadInputStart; UseMappedInputFile maps the file instead of copying it.
 */
#include "InputFile.h"

#include <QFile>

#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Fail(int* error, int number)
{
    if (error)
        *error = number;
    return -1;
}

// O_NONBLOCK: opening a pipe must not wait for a writer (nor a device for its carrier); what is
// not a regular file is refused right after, and a regular file reads the same either way.
int TakeRegular(int fd, int* error)
{
    if (fd < 0)
        return Fail(error, errno);
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        // Kept aside because close() may overwrite errno.
        const int failure = errno;
        ::close(fd);
        return Fail(error, failure);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return Fail(error, ENXIO);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (error)
        *error = 0;
    return fd;
}

int OpenFlags(InputLinks links)
{
    // O_NOFOLLOW refuses a link only as the last part of the path; links among the folders above
    // it are still followed.
    return O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == InputLinks::Refuse ? O_NOFOLLOW : 0);
}

} // namespace

int OpenInputFile(const QString& path, InputLinks links, int* error)
{
    if (path.isEmpty())
        return Fail(error, ENOENT);
    return TakeRegular(::open(QFile::encodeName(path).constData(), OpenFlags(links)), error);
}

int OpenInputFileAt(int folderFd, const QString& name, InputLinks links, int* error)
{
    if (name.isEmpty())
        return Fail(error, ENOENT);
    return TakeRegular(::openat(folderFd, QFile::encodeName(name).constData(), OpenFlags(links)), error);
}

bool IsInputFile(const QString& path, InputLinks links)
{
    struct stat info;
    const QByteArray name = QFile::encodeName(path);
    // lstat() describes the link itself, so under Refuse even a link to a regular file gives
    // false.
    const int result = links == InputLinks::Refuse ? ::lstat(name.constData(), &info) : ::stat(name.constData(), &info);
    return !path.isEmpty() && result == 0 && S_ISREG(info.st_mode);
}

// Reads on from the descriptor's current position. A file longer than maxBytes is cut there and
// still gives Ok; telling that case apart is left to the caller.
InputRead ReadInputStart(int fd, qint64 maxBytes, QByteArray* data)
{
    data->clear();
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return InputRead::Failed;
    try {
        // The length only sizes the first block: a file may grow or shrink while it is read.
        data->resize(qsizetype(qMin<qint64>(maxBytes, qMax<qint64>(info.st_size, 0) + 1)));
        qsizetype filled = 0;
        for (;;) {
            // The first block has a byte to spare: a file of 100 bytes gets 101, so the read that
            // finds the end needs no growth. A file that grew gets 101 * 2 + 4096 = 4298 next,
            // never beyond maxBytes.
            if (filled == data->size()) {
                if (filled >= maxBytes)
                    break;
                data->resize(qsizetype(qMin<qint64>(maxBytes, qint64(filled) * 2 + 4096)));
            }
            const ssize_t n = ::read(fd, data->data() + filled, size_t(data->size() - filled));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                data->clear();
                return InputRead::Failed;
            }
            if (n == 0)
                break;
            filled += n;
        }
        data->truncate(filled);
    } catch (const std::bad_alloc&) {
        data->clear();
        data->squeeze();
        return InputRead::OutOfMemory;
    }
    return InputRead::Ok;
}

InputRead ReadInputDescriptor(int fd, qint64 maxBytes, QByteArray* data)
{
    struct stat info;
    // A file already too long is refused before memory is taken for it.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && qint64(info.st_size) > maxBytes) {
        data->clear();
        return InputRead::TooLarge;
    }
    // One byte more than the bound shows a file that grew past it while it was read.
    const InputRead read = ReadInputStart(fd, maxBytes + 1, data);
    if (read == InputRead::Ok && data->size() > maxBytes) {
        data->clear();
        return InputRead::TooLarge;
    }
    return read;
}

InputRead ReadInputFile(const QString& path, qint64 maxBytes, QByteArray* data, InputLinks links)
{
    data->clear();
    const int fd = OpenInputFile(path, links);
    if (fd < 0)
        return InputRead::Failed;
    const InputRead read = ReadInputDescriptor(fd, maxBytes, data);
    ::close(fd);
    return read;
}

bool UseMappedInputFile(const QString& path, const std::function<void(QByteArrayView)>& use)
{
    const int fd = OpenInputFile(path);
    QFile file;
    // Once open() succeeds the QFile closes the descriptor; until then it has to be closed by
    // hand.
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // An empty file cannot be mapped, so it gives false and use is not called.
    if (file.size() == 0)
        return false;
    const uchar* mapped = file.map(0, file.size());
    if (!mapped)
        return false;
    // The view ends with this call: the mapping goes when file is destroyed, so use must copy what
    // it wants to keep.
    use(QByteArrayView(reinterpret_cast<const char*>(mapped), file.size()));
    return true;
}
