#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// An ext4 file system in a file of the test's own temporary folder, mounted through a loop
// device, standing for a medium whose stored bytes can be changed behind the file system's back
// (a stick that reports success but does not keep what it was given). Root only: others skip.
class ScopedLoopMedium {
public:
    explicit ScopedLoopMedium(qint64 bytes)
        : m_image(m_dir.filePath(QStringLiteral("medium.img")))
        , m_path(m_dir.filePath(QStringLiteral("mnt")))
    {
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("mkfs.ext4"), {QStringLiteral("/sbin"), QStringLiteral("/usr/sbin")}).isEmpty())
            return;
        QFile image(m_image);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(bytes))
            return;
        image.close();
        QDir().mkdir(m_path);
        // mount sets the loop device to detach itself once unmounted.
        m_mounted = Run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), m_image})
            && Run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), m_image, m_path});
    }
    ~ScopedLoopMedium()
    {
        if (m_mounted && ::umount2(QFile::encodeName(m_path).constData(), 0) != 0)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    ScopedLoopMedium(const ScopedLoopMedium&) = delete;
    ScopedLoopMedium& operator=(const ScopedLoopMedium&) = delete;

    bool Mounted() const { return m_mounted; }
    QString Path() const { return m_path; }

    // Changes the medium's copy of the bytes that follow marker, as a failing medium would. What
    // is written to the file system is flushed onto the medium first.
    bool Corrupt(const QByteArray& marker) const
    {
        const int root = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool flushed = root >= 0 && ::syncfs(root) == 0;
        if (root >= 0)
            ::close(root);
        QFile image(m_image);
        if (!flushed || !image.open(QIODevice::ReadWrite))
            return false;
        const qsizetype at = image.readAll().indexOf(marker);
        return at >= 0 && image.seek(at + marker.size()) && image.write("LOST") == 4 && image.flush()
            && ::fsync(image.handle()) == 0;
    }

private:
    static bool Run(const QString& program, const QStringList& args)
    {
        QProcess process;
        process.start(program, args);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    QString m_image;
    QString m_path;
    bool m_mounted = false;
};
