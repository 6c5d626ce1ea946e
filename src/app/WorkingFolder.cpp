#include "WorkingFolder.h"

#include "FolderFiles.h"
#include "FolderLock.h"
#include "TextPaths.h"

#include "Messenger.h"
#include "MessageNumbers.h"
#include "Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <ctime>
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

// Copies that run at once each take a folder of their own: the name, then "-2" to "-16".
constexpr int MostCopies = 16;

QString CandidateName(const QString& name, int n)
{
    return n == 1 ? name : name + QStringLiteral("-%1").arg(n);
}

bool IsPresentationName(const QByteArray& name)
{
    return name.size() > 4 && name.right(4).toLower() == ".plf";
}

// True when the folder (or its save subfolder WORK) holds a working .plf: the presentation a copy
// was editing, not to be deleted unseen.
bool HoldsPresentationAt(int folderFd)
{
    for (const char* sub : {".", "WORK"}) {
        Fd folder(::openat(folderFd, sub, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.valid())
            continue;
        for (const QByteArray& name : FolderEntryNames(folder.get())) {
            struct stat info;
            if (IsPresentationName(name) && ::fstatat(folder.get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISREG(info.st_mode))
                return true;
        }
    }
    return false;
}

enum class CreateResult { Created, Refused, Failed };

// Whether entry is one of the names copies of this user take: the name, "name-<n>", or the fresh
// "name-XXXXXX" of a copy that found the others in someone else's hands.
bool IsCopyName(const QString& entry, const QString& name)
{
    if (entry == name)
        return true;
    if (!entry.startsWith(name + u'-'))
        return false;
    const QStringView suffix = QStringView(entry).mid(name.size() + 1);
    if (suffix.size() == 6) {
        for (const QChar c : suffix) {
            if (!(c.isLetterOrNumber() && c.unicode() < 128))
                return false;
        }
        return true;
    }
    bool number = false;
    const int n = suffix.toInt(&number);
    return number && n >= 2 && n <= MostCopies;
}

// The other folders of this user's copies: those whose copy is gone are offered back when they
// hold a presentation (listed in left), else removed, so that a copy that dies in "-2" is not
// forgotten there for good.
void CollectLeftBeside(int parentFd, const QString& parent, const QString& name, const QString& taken,
                       QStringList* left)
{
    for (const QByteArray& entryName : FolderEntryNames(parentFd)) {
        const QString entry = QFile::decodeName(entryName);
        const QString path = JoinPath(parent, entry);
        if (entry == taken || !IsCopyName(entry, name) || (left && left->contains(path)))
            continue;
        const int fd = OpenOwnFolder(parentFd, entryName);
        if (fd < 0)
            continue;
        FolderLock held(fd);
        if (!held.Held())
            continue;   // a running copy's
        if (HoldsPresentationAt(held.Fd())) {
            if (left)
                left->append(path);
            continue;
        }
        // A copy that has just made its folder may not have locked it yet.
        struct stat info;
        if (FolderEntryNames(held.Fd()).isEmpty()
            && (::fstat(held.Fd(), &info) != 0 || ::time(nullptr) - info.st_mtime < 60))
            continue;
        ::fchmod(held.Fd(), S_IRWXU);
        EmptyFolderTreeAt(held.Fd());
        ::unlinkat(parentFd, entryName.constData(), AT_REMOVEDIR);
    }
}

// Takes the first folder name, name-2, ... inside parent that no running copy holds, private
// to this user, and locks it: a folder left by a copy that is gone is emptied first, unless it
// holds a presentation, which is left for the offer to reopen it (its path goes to left).
// Refused: something that is not our own folder is in the way of the first name. Failed: no
// folder could be made.
CreateResult CreateIn(const QString& parent, const QString& name, std::unique_ptr<FolderLock>* lock,
                      QStringList* left, QString* created)
{
    if (Encoded(parent).size() + 1 + Encoded(name).size() + 3 >= PATH_MAX)
        return CreateResult::Failed;
    Fd parentFd(::open(Encoded(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd.valid())
        return CreateResult::Failed;
    bool squatted = false;
    for (int n = 1; n <= MostCopies + 1; ++n) {
        QString candidate = CandidateName(name, n);
        QByteArray encodedName = Encoded(candidate);
        if (n > MostCopies) {
            // Every name is someone else's or a running copy's: a fresh one nobody can hold.
            QByteArray fresh = Encoded(JoinPath(parent, name + QStringLiteral("-XXXXXX")));
            if (!::mkdtemp(fresh.data()))
                return squatted ? CreateResult::Refused : CreateResult::Failed;
            candidate = FileNameOfPath(QFile::decodeName(fresh));
            encodedName = Encoded(candidate);
        } else if (::mkdirat(parentFd.get(), encodedName.constData(), S_IRWXU) != 0 && errno != EEXIST) {
            return CreateResult::Failed;
        }
        const int fd = OpenOwnFolder(parentFd.get(), encodedName);
        if (fd < 0) {
            // Not ours (someone else's folder, a link, a file): never taken, emptied or blamed on
            // the disk. A fresh name beside it is ours for certain.
            if (n == 1) {
                squatted = true;
                n = MostCopies;
            }
            continue;
        }
        auto held = std::make_unique<FolderLock>(fd);
        if (!held->Held())
            continue;   // a running copy's
        if (HoldsPresentationAt(held->Fd())) {
            if (left)
                left->append(JoinPath(parent, candidate));
            continue;
        }
        // Shut others out before touching anything inside.
        if (::fchmod(held->Fd(), S_IRWXU) != 0)
            return n == 1 ? CreateResult::Refused : CreateResult::Failed;
        EmptyFolderTreeAt(held->Fd());
        CollectLeftBeside(parentFd.get(), parent, name, candidate, left);
        if (lock)
            *lock = std::move(held);
        *created = JoinPath(QDir::cleanPath(parent), candidate);
        return CreateResult::Created;
    }
    return CreateResult::Failed;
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

// The program's folder takes the working folder only when it is the user's own and no one else
// may write there: an installed program's folder is the system's, and a shared one would let
// others plant files beside the working folder.
bool IsOwnPrivateFolder(const QString& path)
{
    const QByteArray encoded = Encoded(path);
    struct stat info;
    return ::stat(encoded.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 && IsUsableTempFolder(path);
}

bool CreateFallback(const QString& fallbackFolder, QString* folder, std::unique_ptr<FolderLock>* lock,
                    QStringList* left)
{
    QString parent, name;
    if (SplitFolder(fallbackFolder, &parent, &name) && IsOwnPrivateFolder(parent)
        && CreateIn(parent, name, lock, left, folder) == CreateResult::Created)
        return true;
    return false;
}

} // namespace

QString WorkingFolderName()
{
    return QStringLiteral("TavroKvpxTemp-") + QString::number(::geteuid());
}

bool CreateWorkingFolderIn(const Messenger& messages, const QString& tempFolder, const QString& fallbackFolder,
                           QString* folder, std::unique_ptr<FolderLock>* lock, QStringList* left)
{
    folder->clear();
    const QString longPath = IsUsableTempFolder(tempFolder) ? QFileInfo(tempFolder).canonicalFilePath() : QString();
    bool created = false;
    if (longPath.isEmpty()) {
        created = CreateFallback(fallbackFolder, folder, lock, left);
    } else {
        switch (CreateIn(longPath, WorkingFolderName(), lock, left, folder)) {
        case CreateResult::Created:
            created = true;
            break;
        case CreateResult::Refused:
            created = CreateFallback(fallbackFolder, folder, lock, left);
            if (!created) {
                // Not the disk's fault: say what is in the way, and where.
                folder->clear();
                messages.Show({Msg::FolderInTheWay, {JoinPath(longPath, WorkingFolderName())}});
                return false;
            }
            break;
        case CreateResult::Failed:
            break;
        }
    }
    if (!created) {
        folder->clear();
        messages.Show(Msg::DiskFull);
    }
    return created;
}

bool CreateWorkingFolder(const Messenger& messages, QString* folder, std::unique_ptr<FolderLock>* lock, QStringList* left)
{
    return CreateWorkingFolderIn(messages, QDir::tempPath(), QCoreApplication::applicationDirPath() + QStringLiteral("/Temp"),
                                 folder, lock, left);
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

void RemoveLeftWorkingFolder(const QString& folder)
{
    QString parent, name;
    if (!SplitFolder(folder, &parent, &name))
        return;
    Fd parentFd(::open(Encoded(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd.valid())
        return;
    FolderLock held(OpenOwnFolder(parentFd.get(), Encoded(name)));
    if (!held.Held())
        return;
    ::fchmod(held.Fd(), S_IRWXU);
    EmptyFolderTreeAt(held.Fd());
    ::unlinkat(parentFd.get(), Encoded(name).constData(), AT_REMOVEDIR);
}
