#include "FolderFiles.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QList<QByteArray> FolderEntryNames(int folderFd)
{
    QList<QByteArray> names;
    // closedir() also closes the descriptor given to fdopendir(), so a duplicate is handed over
    // and the caller's stays open.
    const int listFd = ::dup(folderFd);
    DIR* dir = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return names;
    }
    // The copy shares its reading position with folderFd, which an earlier listing may have moved.
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    return names;
}

void EmptyFolderFilesAt(int folderFd)
{
    // Names first, deletions after: deleting while reading may skip entries.
    for (const QByteArray& name : FolderEntryNames(folderFd)) {
        struct stat info;
        if (::fstatat(folderFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode))
            continue;
        if (S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0) {
            // Only a help for the unlink below, which says itself whether the file is gone.
            [[maybe_unused]] const int madeWritable =
                ::fchmodat(folderFd, name.constData(), (info.st_mode & 07777) | S_IWUSR, 0);
        }
        ::unlinkat(folderFd, name.constData(), 0);
    }
}

void EmptyFolderTreeAt(int folderFd, int depth)
{
    EmptyFolderFilesAt(folderFd);
    // At depth 0 only files go. A subfolder left here also keeps the folders above it, as a folder
    // that is not empty cannot be removed.
    if (depth <= 0)
        return;
    for (const QByteArray& name : FolderEntryNames(folderFd)) {
        // Fails for a link or a file that could not be deleted, which is then skipped.
        const int sub = ::openat(folderFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0)
            continue;
        ::fchmod(sub, S_IRWXU);
        EmptyFolderTreeAt(sub, depth - 1);
        ::close(sub);
        ::unlinkat(folderFd, name.constData(), AT_REMOVEDIR);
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
