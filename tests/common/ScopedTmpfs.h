#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

// A small tmpfs mounted inside a temporary folder of its own for one test, standing for a
// removable medium; only root can mount, so other users skip. Options as for mount(8), such as
// "size=256k".
class ScopedTmpfs {
public:
    explicit ScopedTmpfs(const char* options, const QString& mountPoint = QString())
        : m_path(mountPoint.isEmpty() ? m_dir.path() : mountPoint)
    {
        if (::geteuid() == 0)
            m_mounted = ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, options) == 0;
    }
    ~ScopedTmpfs()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

    bool Mounted() const { return m_mounted; }
    QString Path() const { return m_path; }
    bool RemountReadOnly() const
    {
        return ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_mounted = false;
};
