/*
 * Weighs the rounded sizes of the new files against the medium's free blocks, and looks at the
 * files to be replaced only when that room falls short. Everything is counted in whole allocation
 * units, so many small images weigh as much as they occupy.
 */
#include "document/StoreRoom.h"

#include <QFile>
#include <QSet>

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

// A long name on FAT takes a 32-byte entry per 13 characters plus its short entry; the names of
// a store and of its temporaries take about this much each.
constexpr qint64 EntryBytes = 160;

} // namespace

qint64 RoundedUp(qint64 size, qint64 unit)
{
    // The division drops the remainder: with a unit of 4096, 1 gives 4096, 4096 stays, 4097 gives
    // 8192 and 0 stays 0.
    return (size + unit - 1) / unit * unit;
}

StoreFit FitOnMedium(const QString& folder, const QList<qint64>& newSizes, const QStringList& oldFiles,
                     qint64* neededOut, qint64* availableOut)
{
    qint64 unused = 0;
    qint64& neededBytes = neededOut ? *neededOut : unused;
    qint64 unusedToo = 0;
    qint64& availableBytes = availableOut ? *availableOut : unusedToo;
    neededBytes = availableBytes = 0;
    struct statvfs medium;
    if (::statvfs(QFile::encodeName(folder).constData(), &medium) != 0)
        return StoreFit::SideBySide;
    const qint64 unit = qint64(medium.f_frsize != 0 ? medium.f_frsize : medium.f_bsize);
    if (unit <= 0 || medium.f_blocks == 0)
        return StoreFit::SideBySide;
    // f_bavail leaves out blocks reserved for the superuser, which f_bfree would count.
    const qint64 free = qint64(medium.f_bavail) * unit;

    qint64 needed = RoundedUp(EntryBytes * newSizes.size(), unit);
    for (qint64 size : newSizes)
        needed += RoundedUp(size, unit);
    neededBytes = needed;
    availableBytes = free;
    if (needed <= free)
        return StoreFit::SideBySide;

    qint64 freed = 0;
    QSet<QString> counted;
    for (const QString& path : oldFiles) {
        struct stat info;
        // A path listed twice frees its room once, so counting it again would promise room that
        // never comes.
        if (counted.contains(path) || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        counted.insert(path);
        freed += RoundedUp(qint64(info.st_size), unit);
    }
    availableBytes = free + freed;
    return needed <= free + freed ? StoreFit::AfterOldGoes : StoreFit::Never;
}
