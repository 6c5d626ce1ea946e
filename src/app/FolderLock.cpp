#include "app/FolderLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int PollMs = 50;

// The lock is only worth something while the path still leads to the folder that was locked: one
// removed and made anew meanwhile is another folder.
bool StillAtPath(int fd, const QByteArray& path)
{
    struct stat opened, named;
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

} // namespace

FolderLock::FolderLock(const QString& folder, int waitMs)
{
    const QByteArray path = QFile::encodeName(folder);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        m_fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) {
            m_error = errno;
            m_result = Result::Failed;
            return;
        }
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            if (StillAtPath(m_fd, path)) {
                m_result = Result::Locked;
                return;
            }
        } else if (errno != EWOULDBLOCK && errno != EINTR) {
            // A file system without locks: storing there goes on unguarded, as before.
            m_result = Result::Locked;
            return;
        }
        ::close(m_fd);
        m_fd = -1;
        if (waited.elapsed() >= waitMs) {
            m_error = EWOULDBLOCK;
            m_result = Result::Busy;
            return;
        }
        QThread::msleep(PollMs);
    }
}

FolderLock::FolderLock(int folderFd)
    : m_fd(folderFd)
{
    if (m_fd < 0) {
        m_error = EBADF;
        return;
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) {
        m_result = Result::Locked;
        return;
    }
    m_error = EWOULDBLOCK;
    m_result = Result::Busy;
    ::close(m_fd);
    m_fd = -1;
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
