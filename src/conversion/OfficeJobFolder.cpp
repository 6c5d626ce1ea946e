#include "OfficeJobFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPrefix = QStringLiteral("kvpx-office-");
const QString kLockName = QStringLiteral("owner.lock");
constexpr qint64 kUnlockedAgeS = 3600;

// The errno of making a file in folder, for a folder that could not be made there.
int WhyNotWritable(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    if (::access(name.constData(), W_OK | X_OK) != 0)
        return errno;
    return ENOSPC;
}

} // namespace

OfficeJobFolder::OfficeJobFolder(const QString& root)
    : m_dir(QDir(root).filePath(kPrefix + QStringLiteral("XXXXXX")))
{
    if (!m_dir.isValid()) {
        m_error = WhyNotWritable(root);
        return;
    }
    // The lock goes in first, so that no other run takes a folder in the making for abandoned.
    m_lock = std::make_unique<QLockFile>(FilePath(kLockName));
    if (!m_lock->tryLock(0)) {
        m_error = m_lock->error() == QLockFile::PermissionError ? EACCES : ENOSPC;
        return;
    }
    const QDir dir(m_dir.path());
    for (const char* sub : {"in", "out", "tmp"}) {
        if (!dir.mkdir(QString::fromLatin1(sub))) {
            m_error = WhyNotWritable(m_dir.path());
            return;
        }
    }
    m_valid = true;
}

QString OfficeJobFolder::Path() const
{
    return m_dir.path();
}

QString OfficeJobFolder::FilePath(const QString& name) const
{
    return m_dir.filePath(name);
}

int OfficeJobFolder::RemoveAbandoned(const QString& root)
{
    int removed = 0;
    const QDir dir(root);
    const QStringList names = dir.entryList({kPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        // Only the user's own folders: the temporary folder is shared.
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
            || info.st_uid != ::geteuid())
            continue;
        // A lock whose process is gone is stale and taken over; a live owner keeps it, however
        // long it has been running. A folder without a lock is one that a run is making right
        // now, or one left from before the lock was there.
        const QString lockPath = QDir(path).filePath(kLockName);
        if (QFileInfo::exists(lockPath)) {
            QLockFile lock(lockPath);
            lock.setStaleLockTime(0);
            if (!lock.tryLock(0))
                continue;
            lock.unlock();
        } else if (QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime()) < kUnlockedAgeS) {
            continue;
        }
        removed += QDir(path).removeRecursively() ? 1 : 0;
    }
    return removed;
}
