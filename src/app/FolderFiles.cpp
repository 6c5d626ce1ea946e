#include "FolderFiles.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void EmptyFolderFilesAt(int folderFd)
{
    const int listFd = ::dup(folderFd);
    if (listFd < 0)
        return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    // Names first, deletions after: deleting while reading may skip entries.
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    for (const QByteArray& name : names) {
        struct stat info;
        if (::fstatat(folderFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode))
            continue;
        if (S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0)
            ::fchmodat(folderFd, name.constData(), (info.st_mode & 07777) | S_IWUSR, 0);
        ::unlinkat(folderFd, name.constData(), 0);
    }
}

void EmptyFolderFiles(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    EmptyFolderFilesAt(fd);
    ::close(fd);
}
