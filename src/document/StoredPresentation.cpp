#include "document/StoredPresentation.h"

#include "app/FolderLock.h"
#include "app/TextPaths.h"
#include "document/PresentationFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A FAT medium marks read-only files by their mode here; they must be writable to be deleted.
void MakeWritable(const QByteArray& path)
{
    // lstat with S_ISREG leaves links alone: chmod would follow one and change its target, whereas
    // unlink removes just the link.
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
    // Directories and broken links are let through too, so a caller that needs files has to test
    // each entry.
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
    // The list is complete before the first unlink, so an image shared by two presentations is
    // still found through both.
    DeleteStoredFiles(StoredPresentationFiles(folder, QString(), true));
}

bool FolderHasPresentation(const QString& folder)
{
    return !PresentationEntries(folder).isEmpty();
}

QStringList StoreLeftovers(const QString& folder, const QStringList& extraNames)
{
    // The names a store makes there: the folder's own (a save as stores N in N/) and those of
    // the presentations in it (an overwrite save keeps a presentation's own name).
    QStringList names = extraNames;
    names.append(QFileInfo(folder).fileName());
    for (const QFileInfo& entry : PresentationEntries(folder))
        names.append(entry.completeBaseName());
    QStringList patterns;
    for (const QString& name : std::as_const(names)) {
        if (!name.isEmpty())
            patterns.append(QRegularExpression::escape(name));
    }
    patterns.removeDuplicates();
    if (patterns.isEmpty())
        return {};
    const QRegularExpression leftover(QStringLiteral("^(") + patterns.join(u'|')
                                          + QStringLiteral(")(\\.plf|-[0-9]{3,}(\\.[A-Za-z0-9]{1,5})?)\\.[A-Za-z0-9]{6}$"),
                                      QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    QDir dir(folder);
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& entry : dir.entryList(dir.filter(), QDir::Name)) {
        struct stat info;
        // Only regular files: a link or anything else under such a name is not ours.
        if (leftover.match(entry).hasMatch()
            && ::lstat(QFile::encodeName(JoinPath(folder, entry)).constData(), &info) == 0 && S_ISREG(info.st_mode))
            found.append(entry);
    }
    return found;
}

void RemoveStoreLeftovers(const QString& folder, const QString& name)
{
    for (const QString& entry : StoreLeftovers(folder, {name})) {
        const QByteArray path = QFile::encodeName(JoinPath(folder, entry));
        MakeWritable(path);
        ::unlink(path.constData());
    }
}

void RemoveStoreLeftoversBeside(const QString& folder)
{
    const QString parent = FolderOfPath(QDir::cleanPath(folder));
    if (parent.isEmpty() || parent == QDir::cleanPath(folder))
        return;
    QDir dir(parent);
    dir.setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    const QStringList subfolders = dir.entryList(dir.filter(), QDir::Name);
    // A stick holds a few presentations; a folder with many more is no stick's root.
    constexpr qsizetype MostFolders = 256;
    for (qsizetype i = 0; i < std::min(subfolders.size(), MostFolders); ++i) {
        const QString sibling = dir.filePath(subfolders.at(i));
        if (sibling == QDir::cleanPath(folder))
            continue;
        // A store running into it now holds its lock: its temporaries are not left ones.
        const FolderLock lock(sibling);
        if (lock.Held())
            RemoveStoreLeftovers(sibling, QString());
    }
}

QStringList StoredPresentationFiles(const QString& folder, const QString& name, bool every)
{
    QStringList plfs;
    if (every) {
        for (const QFileInfo& entry : PresentationEntries(folder)) {
            if (!entry.isDir())
                plfs.append(entry.filePath());
        }
    } else {
        plfs.append(JoinPath(folder, name + QStringLiteral(".plf")));
    }
    QStringList files;
    for (const QString& plf : std::as_const(plfs)) {
        if (!QFileInfo(plf).isFile())
            continue;
        files.append(plf);
        QStringList names;
        ReadEntryNames(plf, names);
        for (const QString& image : std::as_const(names)) {
            const QString path = JoinPath(folder, image);
            // An image named twice, or by two .plf files, is listed once.
            if (IsBareEntryName(image) && !files.contains(path) && QFileInfo(path).isFile())
                files.append(path);
        }
    }
    return files;
}

void DeleteStoredFiles(const QStringList& paths)
{
    for (const QString& file : paths) {
        const QByteArray path = QFile::encodeName(file);
        MakeWritable(path);
        ::unlink(path.constData());
    }
}
