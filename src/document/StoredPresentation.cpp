/*
 * Lists and deletes .plf files together with the images they name, ignoring failures to delete.
 * StoredPresentationFiles has to run while the .plf files still exist, because the image names are
 * read from them; DeleteStoredFiles then removes what it listed. Names taken from a .plf or passed
 * in by a caller must pass IsBareEntryName before their path is listed or deleted.
 */
#include "document/StoredPresentation.h"

#include "app/TextPaths.h"
#include "document/PresentationFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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

void RemoveStoreLeftovers(const QString& folder, const QString& name)
{
    // For the name "Talk" this matches "Talk-001.jpg.a1B2c3" but not the finished "Talk-001.jpg",
    // whose last part is too short. Escaping keeps a "." or "(" in the name literal.
    const QRegularExpression leftover(QLatin1Char('^') + QRegularExpression::escape(name)
                                          + QStringLiteral("(\\.plf|-[0-9]{3,}(\\.[A-Za-z0-9]{1,5})?)\\.[A-Za-z0-9]{6}$"),
                                      QRegularExpression::CaseInsensitiveOption);
    QDir dir(folder);
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : dir.entryList()) {
        if (!leftover.match(entry).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(JoinPath(folder, entry));
        MakeWritable(path);
        ::unlink(path.constData());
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
