/*
 * Picks the removable volume a destination choice starts on. MountedVolumes builds a VolumeInfo
 * for each volume Qt reports and calls it removable either from what sysfs says of its device or
 * from where it is mounted. FindRemovableDrive then chooses from such a list, without looking at
 * the system again. Nothing is kept between calls, so a stick plugged in later shows up only in a
 * new list.
 */
#include "document/RemovableDrive.h"

#include "app/MessageNumbers.h"
#include "app/TextTable.h"
#include "app/TextPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

bool UnderMediaFolder(const QString& rootPath, const QStringList& mediaRoots)
{
    for (const QString& media : mediaRoots) {
        // The closing slash keeps "/media" from matching "/mediabox/a". The media folder itself
        // does not match either, only what is mounted below it.
        const QString prefix = media.endsWith(u'/') ? media : media + u'/';
        if (rootPath.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

bool IsRemovableDevice(const QString& device, const RemovableRules& rules)
{
    if (!device.startsWith(rules.devRoot + u'/'))
        return false;
    const QString name = QFileInfo(device).fileName();
    // The entries of class/block are links. Resolving them gives the place in the device tree,
    // whose path names the buses tested below, and an empty string when the kernel knows no such
    // device. For sdb1 the result ends in block/sdb/sdb1, so its disk is the folder ending in
    // block/sdb.
    const QString node = QFileInfo(rules.sysRoot + QStringLiteral("/class/block/") + name).canonicalFilePath();
    if (node.isEmpty())
        return false;
    // A partition's folder lies inside its disk's folder.
    const QString disk = QFileInfo::exists(node + QStringLiteral("/partition")) ? QFileInfo(node).path() : node;
    QFile flag(disk + QStringLiteral("/removable"));
    if (flag.open(QIODevice::ReadOnly) && flag.read(8).trimmed() == "1")
        return true;
    // Reached also when the flag reads 0 or cannot be read: USB hard disks commonly report 0 and
    // still count here.
    return disk.contains(QLatin1String("/usb")) || disk.contains(QLatin1String("/mmc"));
}

QList<VolumeInfo> MountedVolumes(const TextTable& texts, const RemovableRules& rules)
{
    QList<VolumeInfo> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        VolumeInfo volume;
        volume.rootPath = storage.rootPath();
        const QString device = QString::fromLocal8Bit(storage.device());
        volume.displayName = storage.name().isEmpty()
            ? texts.Text(Msg::RemovableDiskName) + QStringLiteral(" (") + device + QLatin1Char(')')
            : storage.name();
        volume.removable = IsRemovableDevice(device, rules)
            || UnderMediaFolder(volume.rootPath, rules.mediaRoots);
        // Zero bytes available still counts as ready, so a full medium stays in the choice.
        volume.ready = storage.isValid() && storage.isReady() && storage.bytesAvailable() >= 0;
        volumes.append(volume);
    }
    return volumes;
}

bool FindRemovableDrive(const QList<VolumeInfo>& volumes, const TextTable& texts, QString* rootPath)
{
    const QString removableText = texts.Text(Msg::RemovableDiskName);
    // Points into volumes, which outlives the loop. With the text "Removable Disk", a ready "KEY"
    // listed first is only remembered here, and a later "Removable Disk (/dev/sdc1)" wins over it.
    const VolumeInfo* first = nullptr;
    for (const VolumeInfo& volume : volumes) {
        if (!volume.removable || !volume.ready)
            continue;
        if (!removableText.isEmpty() && volume.displayName.contains(removableText)) {
            *rootPath = volume.rootPath;
            return true;
        }
        if (!first)
            first = &volume;
    }
    // *rootPath keeps the caller's value when nothing was found.
    if (!first)
        return false;
    *rootPath = first->rootPath;
    return true;
}

bool FindRemovableDrive(const TextTable& texts, QString* rootPath)
{
    return FindRemovableDrive(MountedVolumes(texts), texts, rootPath);
}
