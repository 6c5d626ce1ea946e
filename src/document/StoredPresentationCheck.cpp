#include "StoredPresentationCheck.h"

#include "Presentation.h"
#include "PresentationFile.h"
#include "SaveName.h"
#include "StoredImageFolder.h"
#include "StoredLayout.h"
#include "StoredPresentation.h"
#include "app/InputFile.h"
#include "app/MessageNumbers.h"
#include "app/TextPaths.h"
#include "imaging/StoredImageCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void Add(StoredCheck& check, const QString& file, int number, const QVariantList& values = {})
{
    check.problems.append({file, {number, values}});
}

// An image is taken as the projector and opening take it: a regular file directly in the
// folder; a link or anything else under its name is missing.
void CheckImage(const StoredImageFolder& folder, const QString& name, StoredCheck& check)
{
    const int fd = folder.Open(name);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        if (fd >= 0)
            ::close(fd);
        Add(check, name, Msg::ImageMissing);
        return;
    }
    // Beyond the read limit the start of the file tells enough.
    QByteArray data;
    const InputRead read = ReadInputStart(fd, StoredImageReadLimit, &data);
    ::close(fd);
    if (read != InputRead::Ok) {
        Add(check, name, Msg::NotAJpeg);
        return;
    }
    for (const JobMessage& problem : CheckStoredImage(data, qint64(info.st_size)))
        check.problems.append({name, problem});
}

void CheckPresentationFile(const QString& plfPath, StoredCheck& check)
{
    const QFileInfo info(plfPath);
    const QString plfName = info.fileName();
    QByteArray bytes;
    Presentation record;
    if (ReadInputFile(plfPath, MaxPresentationFileBytes, &bytes) != InputRead::Ok || bytes.isEmpty()
        || !ParsePresentationFile(bytes, record)) {
        Add(check, plfName, Msg::NotInFormat);
        return;
    }
    // The program's reader forgives a byte-order mark, stray line ends and loose numbers; the
    // projector is not known to.
    if (bytes != PresentationFileBytes(record))
        Add(check, plfName, Msg::LaidOutOtherwise);
    const int count = record.Count();
    check.images += count;
    if (count > MaxImages) {
        Add(check, plfName, Msg::TooManyListed, {count});
        Add(check, plfName, Msg::OnlyFirstChecked, {MaxImages});
    }

    // The projector stops at 500 images, and so does the check: what lies beyond is never shown.
    const StoredImageFolder folder(info.absolutePath());
    const QString prefix = info.completeBaseName() + QLatin1Char('-');
    for (int i = 0; i < std::min(count, MaxImages); ++i) {
        const QString name = record.Entry(i).FileName;
        if (UnusableFileName(name))
            Add(check, name, Msg::NameNotForFat);
        if (!IsNumberedName(prefix, i + 1, name))
            Add(check, name, Msg::OutOfOrder,
                {NumberedName(prefix, i + 1, name.contains(QLatin1Char('.')) ? name : QString())});
        CheckImage(folder, name, check);
    }
}

} // namespace

StoredCheck CheckStoredPresentation(const QString& path)
{
    StoredCheck check;
    QStringList files;
    const QFileInfo info(path);
    if (info.isDir()) {
        // The folder's files are taken as its images are: a link is not one of them.
        const QDir folder(path);
        for (const QString& name : folder.entryList({QStringLiteral("*.plf")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name))
            files.append(folder.filePath(name));
    } else if (info.exists()) {
        files.append(path);
    }
    if (files.isEmpty())
        Add(check, path, Msg::NoPresentation);
    for (const QString& file : std::as_const(files))
        CheckPresentationFile(file, check);
    // A store killed half-way (or its stick pulled) leaves its temporaries beside the files:
    // megabytes on a small medium, and a sign that the last store did not finish.
    const QString folder = info.isDir() ? path : info.absolutePath();
    QStringList names;
    for (const QString& file : std::as_const(files))
        names.append(QFileInfo(file).completeBaseName());
    for (const QString& leftover : StoreLeftovers(folder, names))
        Add(check, leftover, Msg::StoreLeftover);
    return check;
}
