#include "document/StoredPresentation.h"

#include "app/TextPaths.h"
#include "document/PresentationFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A FAT medium marks read-only files by their mode here; they must be writable to be deleted.
void MakeWritable(const QByteArray& path)
{
    struct stat info;
    if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0)
        ::chmod(path.constData(), (info.st_mode & 07777) | S_IWUSR);
}

// The entries of folder whose names end in ".plf" in any case, as the projector's file system
// does not tell cases apart.
QFileInfoList PresentationEntries(const QString& folder)
{
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.plf")});
    dir.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return dir.entryInfoList(dir.filter(), QDir::Name);
}

} // namespace

void DeleteStoredPresentation(const QString& plfPath, const QStringList& names)
{
    ::unlink(QFile::encodeName(plfPath).constData());
    const QString folder = QFileInfo(plfPath).path();
    for (const QString& name : names) {
        if (!IsBareEntryName(name))
            continue;
        const QByteArray path = QFile::encodeName(JoinPath(folder, name));
        MakeWritable(path);
        ::unlink(path.constData());
    }
}

void DeletePresentationsInFolder(const QString& folder)
{
    QStringList paths;
    for (const QFileInfo& entry : PresentationEntries(folder)) {
        if (entry.isDir())
            continue;
        MakeWritable(QFile::encodeName(entry.filePath()));
        paths.append(entry.filePath());
    }
    for (const QString& path : std::as_const(paths)) {
        QStringList names;
        ReadEntryNames(path, names);
        DeleteStoredPresentation(path, names);
    }
}

bool FolderHasPresentation(const QString& folder)
{
    return !PresentationEntries(folder).isEmpty();
}
