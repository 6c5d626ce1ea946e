#include "WorkingFolder.h"

#include "FolderFiles.h"
#include "TextPaths.h"

#include "Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { if (m_fd >= 0) ::close(m_fd); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() { const int fd = m_fd; m_fd = -1; return fd; }

private:
    int m_fd;
};

QByteArray Encoded(const QString& path) { return QFile::encodeName(path); }

// Splits a folder path into its parent and its last name; false when there is no last name.
bool SplitFolder(const QString& folder, QString* parent, QString* name)
{
    QString path = QDir::cleanPath(folder);
    const qsizetype slash = path.lastIndexOf(u'/');
    if (path.isEmpty() || slash == path.size() - 1)
        return false;
    *name = path.mid(slash + 1);
    if (*name == QLatin1String(".") || *name == QLatin1String(".."))
        return false;
    *parent = slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : path.left(slash));
    return true;
}

// Opens the folder name inside parentFd without following a link, only when it is a folder that
// belongs to this user. Returns -1 otherwise.
int OpenOwnFolder(int parentFd, const QByteArray& name)
{
    Fd fd(::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return -1;
    struct stat info;
    if (::fstat(fd.get(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return -1;
    return fd.release();
}

void RemoveIn(int parentFd, const QByteArray& name)
{
    Fd folder(OpenOwnFolder(parentFd, name));
    if (!folder.valid())
        return;
    // Shut others out before touching anything inside.
    ::fchmod(folder.get(), S_IRWXU);
    EmptyFolderFilesAt(folder.get());
    ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR);
}

enum class CreateResult { Created, Refused, Failed };

// Removes leftovers and creates the folder name inside parent, private to this user.
// Refused: something that is not our own folder is in the way. Failed: it could not be made.
CreateResult CreateIn(const QString& parent, const QString& name)
{
    const QByteArray encodedName = Encoded(name);
    if (Encoded(parent).size() + 1 + encodedName.size() >= PATH_MAX)
        return CreateResult::Failed;
    Fd parentFd(::open(Encoded(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd.valid())
        return CreateResult::Failed;
    RemoveIn(parentFd.get(), encodedName);
    if (::mkdirat(parentFd.get(), encodedName.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return CreateResult::Failed;
    Fd folder(OpenOwnFolder(parentFd.get(), encodedName));
    if (!folder.valid())
        return CreateResult::Refused;
    if (::fchmod(folder.get(), S_IRWXU) != 0)
        return CreateResult::Refused;
    return CreateResult::Created;
}

bool IsUsableTempFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray encoded = Encoded(path);
    struct stat info;
    if (::stat(encoded.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // Read-only by its permissions (even for a user the system would let write), by access, or
    // by its mount.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(encoded.constData(), W_OK | X_OK) != 0)
        return false;
    struct statvfs volume;
    return ::statvfs(encoded.constData(), &volume) != 0 || (volume.f_flag & ST_RDONLY) == 0;
}

bool CreateFallback(const QString& fallbackFolder, QString* folder)
{
    QString parent, name;
    if (SplitFolder(fallbackFolder, &parent, &name)
        && CreateIn(parent, name) == CreateResult::Created) {
        *folder = QDir::cleanPath(fallbackFolder);
        return true;
    }
    return false;
}

} // namespace

QString WorkingFolderName()
{
    return QStringLiteral("TavroKvpxTemp-") + QString::number(::geteuid());
}

bool CreateWorkingFolderIn(const QString& tempFolder, const QString& fallbackFolder, QString* folder)
{
    folder->clear();
    const QString longPath = IsUsableTempFolder(tempFolder) ? QFileInfo(tempFolder).canonicalFilePath() : QString();
    bool created = false;
    if (longPath.isEmpty()) {
        created = CreateFallback(fallbackFolder, folder);
    } else {
        switch (CreateIn(longPath, WorkingFolderName())) {
        case CreateResult::Created:
            *folder = JoinPath(longPath, WorkingFolderName());
            created = true;
            break;
        case CreateResult::Refused:
            created = CreateFallback(fallbackFolder, folder);
            break;
        case CreateResult::Failed:
            break;
        }
    }
    if (!created)
        ShowMessage(185);
    return created;
}

bool CreateWorkingFolder(QString* folder)
{
    return CreateWorkingFolderIn(QDir::tempPath(),
                                 QCoreApplication::applicationDirPath() + QStringLiteral("/Temp"), folder);
}

void RemoveWorkingFolder(const QString& folder)
{
    QString parent, name;
    if (!SplitFolder(folder, &parent, &name))
        return;
    Fd parentFd(::open(Encoded(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parentFd.valid())
        RemoveIn(parentFd.get(), Encoded(name));
}
