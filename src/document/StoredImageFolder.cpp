/*
 * Holds one descriptor on the folder and looks names up relative to it, so a later rename of the
 * folder does not redirect them. If the folder could not be opened, every image counts as missing.
 */
#include "document/StoredImageFolder.h"

#include "app/InputFile.h"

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
    // An empty file has size 0 and still counts as present.
    return Size(name) >= 0;
}

qint64 StoredImageFolder::Size(const QString& name) const
{
    struct stat info;
    if (m_fd < 0 || ::fstatat(m_fd, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISREG(info.st_mode))
        return -1;
    return qint64(info.st_size);
}

int StoredImageFolder::Open(const QString& name) const
{
    return m_fd < 0 ? -1 : OpenInputFileAt(m_fd, name, InputLinks::Refuse);
}
