#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>

// Offices that run at once each need a profile of their own: the office keeps one process per
// profile and would hand a second conversion to the first. The pool is the first profile
// folder and its siblings "<folder>-2", "<folder>-3" ...; each is prepared once and then kept,
// so only its first use pays for filling it. A profile is locked while an office uses it; the
// lock counts as stale only when the process that holds it is gone.
class PooledProfile {
public:
    // Takes the first free profile of the pool of base (at most MaxPoolSize of them). Invalid
    // when none is free or none can be prepared.
    explicit PooledProfile(const QString& base);
    ~PooledProfile();
    PooledProfile(const PooledProfile&) = delete;
    PooledProfile& operator=(const PooledProfile&) = delete;

    bool IsValid() const { return m_lock != nullptr; }
    QString Folder() const { return m_folder; }

    // The pool's folders, the first count of them.
    static QStringList PoolFolders(const QString& base, int count);
    static constexpr int MaxPoolSize = 8;

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_folder;
};
