/*
 * Clears away abandoned run folders: each candidate is opened, checked for owner and age, then
 * locked, and only a held lock allows deletion.
 */
#include "app/RunFolders.h"

#include "app/FolderFiles.h"
#include "app/FolderLock.h"

#include <QFile>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr time_t NewFolderSeconds = 60;

bool IsEmptyAndNew(int folderFd, const struct stat& info)
{
    // The folder is listed only if it is recent; a modification time in the future also counts as
    // new.
    return ::time(nullptr) - info.st_mtime < NewFolderSeconds && FolderEntryNames(folderFd).isEmpty();
}

} // namespace

void RemoveLeftRunFolders(const QString& parent, const QString& prefix)
{
    const int parentFd = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return;
    const QByteArray start = QFile::encodeName(prefix);
    for (const QByteArray& name : FolderEntryNames(parentFd)) {
        if (!name.startsWith(start))
            continue;
        // O_NOFOLLOW and O_DIRECTORY make links and plain files fail here, so they are skipped.
        const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info;
        if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid() || IsEmptyAndNew(fd, info)) {
            ::close(fd);
            continue;
        }
        const FolderLock lock(fd);
        if (!lock.Held())
            continue;
        // The contents go first, since AT_REMOVEDIR removes only an empty folder.
        EmptyFolderTreeAt(lock.Fd());
        ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR);
    }
    ::close(parentFd);
}
