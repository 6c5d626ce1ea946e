#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TextTable;

// A mounted volume as the destination choice sees it.
struct VolumeInfo {
    QString rootPath;      // where it is mounted
    QString displayName;   // its label, or message 161 and the device when it has none
    bool removable = false;
    bool ready = false;    // mounted and answering: a medium is in
};

// Where removable media are recognised: the kernel's device tree and the folders desktops mount
// removable media in.
struct RemovableRules {
    QString devRoot = QStringLiteral("/dev");
    QString sysRoot = QStringLiteral("/sys");
    QStringList mediaRoots = {QStringLiteral("/media"), QStringLiteral("/run/media")};
};

// True when the block device (a node such as sdb1 in rules.devRoot) sits on a disk the kernel
// marks removable, or on a USB or MMC bus.
bool IsRemovableDevice(const QString& device, const RemovableRules& rules);

// The mounted volumes in the system's order. A volume is removable when its device is, or when
// it is mounted below one of the media folders.
// A volume without a name is named after message 161 of texts.
QList<VolumeInfo> MountedVolumes(const TextTable& texts, const RemovableRules& rules = RemovableRules());

// The removable volume a destination choice starts on: among the removable volumes that are
// ready, the first whose display name contains message 161, else the first of them. False when
// there is none.
bool FindRemovableDrive(const QList<VolumeInfo>& volumes, const TextTable& texts, QString* rootPath);
bool FindRemovableDrive(const TextTable& texts, QString* rootPath);
