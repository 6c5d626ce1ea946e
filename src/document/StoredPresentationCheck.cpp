#include "StoredPresentationCheck.h"

#include "Presentation.h"
#include "PresentationFile.h"
#include "SaveName.h"
#include "StoredLayout.h"
#include "app/TextPaths.h"
#include "imaging/StoredImageCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int NoPresentation = 1104;
constexpr int NotInFormat = 1105;
constexpr int LaidOutOtherwise = 1106;
constexpr int NotAJpeg = 1107;
constexpr int UnusableName = 1114;
constexpr int Missing = 1115;
constexpr int OutOfOrder = 1116;
constexpr int TooMany = 1117;

// Far more than 500 entries of the longest names take; a larger file is not a presentation's.
constexpr qint64 MaxPlfBytes = 4 * 1024 * 1024;

void Add(StoredCheck& check, const QString& file, int number, const QVariantList& values = {})
{
    check.problems.append({file, {number, values}});
}

void CheckImage(const QString& path, const QString& name, StoredCheck& check)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        Add(check, name, Missing);
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Add(check, name, NotAJpeg);
        return;
    }
    const QByteArray data = file.read(StoredImageReadLimit);
    if (file.error() != QFileDevice::NoError) {
        Add(check, name, NotAJpeg);
        return;
    }
    for (const JobMessage& problem : CheckStoredImage(data, info.size()))
        check.problems.append({name, problem});
}

void CheckPresentationFile(const QString& plfPath, StoredCheck& check)
{
    const QFileInfo info(plfPath);
    const QString plfName = info.fileName();
    QFile file(plfPath);
    QByteArray bytes;
    if (info.size() <= MaxPlfBytes && file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    Presentation record;
    if (bytes.isEmpty() || file.error() != QFileDevice::NoError || !ParsePresentationFile(bytes, record)) {
        Add(check, plfName, NotInFormat);
        return;
    }
    // The program's reader forgives a byte-order mark, stray line ends and loose numbers; the
    // projector is not known to.
    if (bytes != PresentationFileBytes(record))
        Add(check, plfName, LaidOutOtherwise);
    const int count = record.Count();
    check.images += count;
    if (count > MaxImages)
        Add(check, plfName, TooMany, {count});

    const QString folder = info.absolutePath();
    const QString prefix = info.completeBaseName() + QLatin1Char('-');
    for (int i = 0; i < count; ++i) {
        const QString name = record.Entry(i).FileName;
        if (UnusableFileName(name))
            Add(check, name, UnusableName);
        const QString expected = NumberedName(prefix, i + 1, name);
        if (name != expected)
            Add(check, name, OutOfOrder, {expected});
        CheckImage(JoinPath(folder, name), name, check);
    }
}

} // namespace

StoredCheck CheckStoredPresentation(const QString& path)
{
    StoredCheck check;
    QStringList files;
    const QFileInfo info(path);
    if (info.isDir()) {
        const QDir folder(path);
        for (const QString& name : folder.entryList({QStringLiteral("*.plf")}, QDir::Files | QDir::Hidden, QDir::Name))
            files.append(folder.filePath(name));
    } else if (info.exists()) {
        files.append(path);
    }
    if (files.isEmpty())
        Add(check, path, NoPresentation);
    for (const QString& file : std::as_const(files))
        CheckPresentationFile(file, check);
    return check;
}
