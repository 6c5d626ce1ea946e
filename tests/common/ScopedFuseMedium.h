/*
 * The constructor goes through a chain in which each step needs the one before: root rights, the
 * tools, the image file, the format, the mount. The first step that fails ends the chain and
 * leaves its reason in m_missing, with m_mounted still false. A test therefore asks Mounted()
 * first, then either works under Path() or skips. The destructor undoes the mount while the
 * temporary folder still exists.
 */
#pragma once

#include "ImageTestTools.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

// A FAT32 or exFAT file system in an image file of the test's own temporary folder, mounted
// through FUSE, standing for a real stick: fusefat for FAT32, exfat-fuse on the loop device mount
// sets up (and detaches again) for exFAT. Root only; where a tool or FUSE itself is missing,
// Missing() says what, for the test's skip message.
class ScopedFuseMedium {
public:
    enum class Kind { Fat32, ExFat };

    ScopedFuseMedium(Kind kind, qint64 bytes, int clusterBytes)
        : m_image(m_dir.filePath(QStringLiteral("stick.img")))
        , m_path(m_dir.filePath(QStringLiteral("stick")))
    {
        if (::geteuid() != 0) {
            m_missing = QStringLiteral("needs root to mount a file system");
            return;
        }
        const bool fat = kind == Kind::Fat32;
        const QString mkfs = fat ? QStringLiteral("mkfs.vfat") : QStringLiteral("mkfs.exfat");
        const QString mounter = fat ? QStringLiteral("fusefat") : QStringLiteral("mount.exfat-fuse");
        for (const QString& tool : {mkfs, mounter}) {
            if (Find(tool).isEmpty()) {
                m_missing = QStringLiteral("needs %1 (scripts/setup installs it)").arg(tool);
                return;
            }
        }
        QFile image(m_image);
        // resize sets the length without writing data, so where the file system supports sparse
        // files a large medium takes little real space.
        if (!image.open(QIODevice::WriteOnly) || !image.resize(bytes)) {
            m_missing = QStringLiteral("cannot make the image file");
            return;
        }
        image.close();
        QDir().mkdir(m_path);
        // The two tools take the cluster size in different units: mkfs.vfat wants sectors of 512
        // bytes, so 4096 becomes 8, while mkfs.exfat is given the bytes as they are. -F 32 asks
        // for FAT32 outright instead of leaving the FAT width to be chosen from the size.
        const bool made = fat ? Run(Find(mkfs), {QStringLiteral("-F"), QStringLiteral("32"), QStringLiteral("-S"),
                                                 QStringLiteral("512"), QStringLiteral("-s"),
                                                 QString::number(clusterBytes / 512), m_image})
                              : Run(Find(mkfs), {QStringLiteral("-c"), QString::number(clusterBytes), m_image});
        if (!made) {
            m_missing = QStringLiteral("%1 failed").arg(mkfs);
            return;
        }
        // exFAT goes through mount, which runs the helper mount.exfat-fuse for this type; that is
        // why the helper is looked up above though it is not started directly here.
        m_mounted = fat ? Run(Find(mounter), {QStringLiteral("-o"), QStringLiteral("rw+"), m_image, m_path})
                        : Run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("exfat-fuse"),
                                                        QStringLiteral("-o"), QStringLiteral("loop"), m_image, m_path});
        if (!m_mounted)
            m_missing = QStringLiteral("FUSE cannot mount here (%1)").arg(mounter);
    }
    ~ScopedFuseMedium()
    {
        // A plain unmount fails while something still uses the medium. The lazy one then takes it
        // out of the tree at once, so that removing the temporary folder does not run into a live
        // mount.
        if (m_mounted && ::umount2(QFile::encodeName(m_path).constData(), 0) != 0)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    ScopedFuseMedium(const ScopedFuseMedium&) = delete;
    ScopedFuseMedium& operator=(const ScopedFuseMedium&) = delete;

    bool Mounted() const { return m_mounted; }
    QString Missing() const { return m_missing; }
    QString Path() const { return m_path; }

private:
    static QString Find(const QString& tool)
    {
        // With folders given, findExecutable searches these instead of PATH, which may lack the
        // sbin folders.
        return QStandardPaths::findExecutable(tool, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                     QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    }
    static bool Run(const QString& program, const QStringList& args)
    {
        bool ok = false;
        ImageTestTools::RunTool(program, args, &ok);
        return ok;
    }

    // Must stay ahead of m_image and m_path: members are initialised in the order declared, and
    // both paths are built from this folder.
    QTemporaryDir m_dir;
    QString m_image;
    QString m_path;
    QString m_missing;
    bool m_mounted = false;
};
