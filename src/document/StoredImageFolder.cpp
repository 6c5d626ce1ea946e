#include "document/StoredImageFolder.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

StoredImageFolder::StoredImageFolder(const QString& folder)
    // O_PATH needs only the right to pass through the folder, as opening a file in it does.
    : m_fd(::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC))
{
}

StoredImageFolder::~StoredImageFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool StoredImageFolder::Has(const QString& name) const
{
    struct stat info;
    return m_fd >= 0 && ::fstatat(m_fd, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(info.st_mode);
}

int StoredImageFolder::Open(const QString& name) const
{
    if (m_fd < 0)
        return -1;
    // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused below anyway.
    const int fd = ::openat(m_fd, QFile::encodeName(name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}
