/*
 * Claims the first office profile whose lock can be had without waiting and keeps it locked for as
 * long as the object lives.
 */
#include "OfficeProfilePool.h"

#include "OfficeProfile.h"

#include <QDir>
#include <QFileInfo>

QStringList PooledProfile::PoolFolders(const QString& base, int count)
{
    QStringList folders;
    if (base.isEmpty())
        return folders;
    for (int i = 1; i <= count; ++i)
        folders.append(i == 1 ? base : base + QStringLiteral("-%1").arg(i));
    return folders;
}

PooledProfile::PooledProfile(const QString& base)
{
    // The lock files lie beside the profile folders, so their parent must exist before the first
    // try.
    if (base.isEmpty() || !QDir().mkpath(QFileInfo(base).absolutePath()))
        return;
    for (const QString& folder : PoolFolders(base, MaxPoolSize)) {
        auto lock = std::make_unique<QLockFile>(folder + QStringLiteral(".lock"));
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            continue;
        if (!OfficeProfile::Prepare(folder))
            return;   // the cache cannot be written: no sibling can be either
        // Set only after Prepare succeeded, so a valid object always has a prepared folder.
        m_lock = std::move(lock);
        m_folder = folder;
        return;
    }
}

PooledProfile::~PooledProfile() = default;
