#include "document/SaveWorker.h"

#include "app/ReadBack.h"
#include "app/SafeFileWriter.h"
#include "app/SystemError.h"
#include "app/TextPaths.h"
#include "document/Presentation.h"
#include "document/PresentationFile.h"
#include "document/StoredLayout.h"
#include "document/StoredPresentation.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int NotStored = 171;
// Images asked of the medium ahead of the one compared: enough to keep it busy, few enough that
// their pages stay in memory until they are compared (a page dropped by then is read again).
constexpr int RequestedAhead = 8;

bool Fail(SaveWorkerOutcome& outcome, SaveResult result, int message)
{
    outcome.result = result;
    outcome.message = message;
    return false;
}

int BringBackFailureMessage(int errnoValue, const QString& path)
{
    switch (SystemErrorNumber(errnoValue, path)) {
    case ErrorWriteProtect: return 166;
    case ErrorDiskFull: return 185;
    default: return 121;
    }
}

bool ReadWhole(const QString& path, QByteArray* bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// The stored .plf and the images are flushed to the medium before they take their names.
bool StoreFailed(int error, const QString& path, SaveWorkerOutcome& outcome)
{
    return Fail(outcome, SaveResult::FailureIntact, WriteFailureMessage(error, path));
}

// Flushes whatever of the folder's medium is still in memory: the image times, the new names.
bool SyncMedium(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::syncfs(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

// What this save has written at the destination. Unless the save succeeds it is taken away
// again: a .plf with images missing would still be offered by the projector, and the room goes
// back to the medium. The working folder holds the whole presentation by then.
class NewlyStored {
public:
    explicit NewlyStored(QString plfPath)
        : m_plfPath(std::move(plfPath))
    {
    }
    ~NewlyStored()
    {
        if (!m_kept)
            DeleteStoredPresentation(m_plfPath, m_images);
    }
    NewlyStored(const NewlyStored&) = delete;
    NewlyStored& operator=(const NewlyStored&) = delete;

    void Written(const QString& image) { m_images.append(image); }
    void Keep() { m_kept = true; }

private:
    QString m_plfPath;
    QStringList m_images;
    bool m_kept = false;
};

} // namespace

QStringList SaveWorkingNames(const Presentation& presentation, const QString& name)
{
    QStringList names{name + QStringLiteral(".plf")};
    QSet<QString> seen;
    for (const ImageEntry& entry : presentation.Entries()) {
        if (!seen.contains(entry.FileName)) {
            seen.insert(entry.FileName);
            names.append(entry.FileName);
        }
    }
    return names;
}

bool SaveWorker(const Presentation& presentation, const SaveWork& work, SaveWorkerOutcome& outcome,
                const JobReport& report, const WorkerStatusFlag& status)
{
    Q_UNUSED(status);
    outcome = SaveWorkerOutcome{};

    // Everything comes back before anything at the destination is deleted, whatever its type:
    // an image left in the work folder would be lost with it.
    for (const QString& fileName : SaveWorkingNames(presentation, work.name)) {
        const QString from = JoinPath(work.workFolder, fileName);
        const QString to = JoinPath(work.workingFolder, fileName);
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            return Fail(outcome, SaveResult::Fatal, BringBackFailureMessage(errno, to));
    }
    outcome.result = SaveResult::FailureIntact;

    const int count = presentation.Count();
    report.Total(2 * count);

    const QString plfPath = JoinPath(work.folder, work.name + QStringLiteral(".plf"));
    QStringList oldNames;
    ReadEntryNames(plfPath, oldNames);
    DeleteStoredPresentation(plfPath, oldNames);

    NewlyStored newlyStored(plfPath);
    const Presentation stored = StoredRecord(presentation, work.name);
    const QByteArray plfBytes = PresentationFileBytes(stored);
    const auto storedPath = [&](int i) { return JoinPath(work.folder, stored.Entry(i).FileName); };
    // The files are flushed together once they are all written (one flush of the medium, not
    // one per file: a journal commit each would cost more than the copying), then read back.
    int error = 0;
    if (!WriteFileSafely(plfPath, plfBytes, &error))
        return StoreFailed(error, plfPath, outcome);
    for (int i = 0; i < count; ++i) {
        const QString target = storedPath(i);
        if (!CopyFileSafely(JoinPath(work.workingFolder, presentation.Entry(i).FileName), target, &error))
            return StoreFailed(error, target, outcome);
        newlyStored.Written(stored.Entry(i).FileName);
        const struct timespec times[2] = {work.fileTime, work.fileTime};
        ::utimensat(AT_FDCWD, QFile::encodeName(target).constData(), times, 0);
        report.Step();
    }

    if (!SyncMedium(work.folder))
        return Fail(outcome, SaveResult::FailureIntact, WriteFailureMessage(errno, work.folder));
    // Every file is read back from the medium; a file that differs fails the save, and what it
    // wrote goes (newlyStored). The medium is asked for the next files while earlier ones are
    // compared.
    const auto matches = [](const QString& path, const QByteArray& bytes) {
        return ReadBackMatches(path, bytes, nullptr, CachedPages::Requested);
    };
    int requested = 0;
    const auto requestAhead = [&](int from) {
        for (; requested < std::min(count, from + RequestedAhead); ++requested)
            RequestFromMedium(storedPath(requested));
    };
    RequestFromMedium(plfPath);
    requestAhead(0);
    if (!matches(plfPath, plfBytes))
        return Fail(outcome, SaveResult::FailureIntact, NotStored);
    for (int i = 0; i < count; ++i) {
        requestAhead(i + 1);
        QByteArray bytes;
        if (!ReadWhole(JoinPath(work.workingFolder, presentation.Entry(i).FileName), &bytes)
            || !matches(storedPath(i), bytes))
            return Fail(outcome, SaveResult::FailureIntact, NotStored);
        report.Step();
    }
    newlyStored.Keep();
    outcome.result = SaveResult::Success;
    return true;
}
