#include "SafeFileWriter.h"

#include "app/ErrorOut.h"

#include "InputFile.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const char* p, qsizetype left)
{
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

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Makes a renamed entry last: without it a pulled medium may come back with the old name, or
// with neither.
bool SyncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some file systems cannot flush a folder on its own; their entries go with the data.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    const int failure = errno;
    ::close(fd);
    errno = failure;
    return ok;
}

// A file of ours beside target, created exclusively; removed again unless Commit succeeds.
class Temporary {
public:
    explicit Temporary(const QString& target)
        : m_target(QFile::encodeName(target)), m_path(m_target + ".XXXXXX")
    {
        m_fd = ::mkostemp(m_path.data(), O_CLOEXEC);
        m_created = m_fd >= 0;
        if (m_created)
            ::fchmod(m_fd, 0644);   // mkostemp makes 0600; the result is an ordinary file
        else
            m_failure = errno;
    }

    ~Temporary()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_created)
            ::unlink(m_path.constData());
    }

    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int Fd() const { return m_fd; }
    bool Ok() const { return m_fd >= 0 && m_failure == 0; }
    int Failure() const { return m_failure; }

    void Write(const char* data, qsizetype size)
    {
        if (Ok() && !WriteAll(m_fd, data, size))
            m_failure = errno;
    }

    void FailWith(int error)
    {
        if (m_failure == 0)
            m_failure = error;
    }

    // Closes the complete file and keeps it under its temporary name; *path is that name.
    bool Keep(QString* path)
    {
        if (!Ok())
            return false;
        if (::close(m_fd) != 0)
            m_failure = errno;
        m_fd = -1;
        if (m_failure != 0)
            return false;
        m_created = false;   // the caller's now
        *path = QFile::decodeName(m_path);
        return true;
    }

    // Flushes (when asked), closes and renames over the target.
    bool Commit(bool syncToDisk)
    {
        if (!Ok())
            return false;
        if (syncToDisk && ::fsync(m_fd) != 0)
            m_failure = errno;
        // close() may be where a network or removable medium reports the failed write.
        if (::close(m_fd) != 0 && m_failure == 0)
            m_failure = errno;
        m_fd = -1;
        if (m_failure == 0 && ::rename(m_path.constData(), m_target.constData()) != 0)
            m_failure = errno;
        if (m_failure != 0)
            return false;
        m_created = false;   // it is the target now
        if (syncToDisk && !SyncFolder(FolderOf(m_target)))
            m_failure = errno;
        return m_failure == 0;
    }

private:
    QByteArray m_target;
    QByteArray m_path;
    int m_fd = -1;
    int m_failure = 0;
    bool m_created = false;   // and not yet renamed: ours to delete
};

} // namespace

bool WriteFileSafely(const QString& path, const QByteArray& data, int* error, bool syncToDisk)
{
    if (error)
        *error = 0;
    Temporary temporary(path);
    temporary.Write(data.constData(), data.size());
    if (!temporary.Commit(syncToDisk))
        return FailWithError(error, temporary.Failure());
    return true;
}

namespace {

void CopyInto(int in, Temporary& temporary)
{
    QByteArray block(256 * 1024, Qt::Uninitialized);
    while (temporary.Ok()) {
        const ssize_t n = ::read(in, block.data(), size_t(block.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            temporary.FailWith(errno);
        if (n <= 0)
            break;
        temporary.Write(block.constData(), n);
    }
}

} // namespace

bool CopyFileSafely(const QString& source, const QString& target, int* error, bool syncToDisk)
{
    if (error)
        *error = 0;
    // Only a regular file is copied: a pipe or a device under the name would block or never end.
    int openError = 0;
    const int in = OpenInputFile(source, InputLinks::Follow, &openError);
    if (in < 0)
        return FailWithError(error, openError);
    Temporary temporary(target);
    CopyInto(in, temporary);
    ::close(in);
    if (!temporary.Commit(syncToDisk))
        return FailWithError(error, temporary.Failure());
    return true;
}

bool StageCopy(int sourceFd, const QString& target, QString* staged, int* error)
{
    if (error)
        *error = 0;
    Temporary temporary(target);
    CopyInto(sourceFd, temporary);
    if (!temporary.Keep(staged))
        return FailWithError(error, temporary.Failure());
    return true;
}

bool StageBytes(const QByteArray& data, const QString& target, QString* staged, int* error)
{
    if (error)
        *error = 0;
    Temporary temporary(target);
    temporary.Write(data.constData(), data.size());
    if (!temporary.Keep(staged))
        return FailWithError(error, temporary.Failure());
    return true;
}

bool RenameFileSafely(const QString& from, const QString& to, int* error, bool syncToDisk)
{
    if (error)
        *error = 0;
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::rename(source.constData(), target.constData()) != 0)
        return FailWithError(error, errno);
    if (syncToDisk) {
        if (!SyncFolder(FolderOf(target)))
            return FailWithError(error, errno);
        if (FolderOf(source) != FolderOf(target) && !SyncFolder(FolderOf(source)))
            return FailWithError(error, errno);
    }
    return true;
}
