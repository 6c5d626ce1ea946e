#include "document/StoreInFolder.h"

#include "app/FolderLock.h"
#include "app/InputFile.h"
#include "app/MessageDetails.h"
#include "app/MessageNumbers.h"
#include "app/TextTable.h"
#include "app/ReadBack.h"
#include "app/SafeFileWriter.h"
#include "app/SystemError.h"
#include "app/TextPaths.h"
#include "document/Presentation.h"
#include "document/PresentationFile.h"
#include "document/StoreRoom.h"
#include "document/StoredLayout.h"
#include "document/StoredPresentation.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A store of hundreds of images onto a slow stick takes a minute or two.
constexpr int LockWaitMs = 120 * 1000;
// Images asked of the medium ahead of the one compared: enough to keep it busy, few enough that
// their pages stay in memory until they are compared (a page dropped by then is read again).
constexpr int RequestedAhead = 8;

bool Fail(SaveWorkerOutcome& outcome, int message, const QString& detail = QString())
{
    outcome.result = SaveResult::FailureIntact;
    outcome.message = message;
    outcome.detail = detail;
    return false;
}

bool WriteFailed(SaveWorkerOutcome& outcome, const TextTable& texts, int error, const QString& path)
{
    const int message = WriteFailureMessage(error, path);
    return Fail(outcome, message, WriteFailureDetail(texts, message, error));
}

// Flushes whatever of the folder's medium is still in memory: the files, their times, the names.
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

// A file of the working folder: ours, and never near this size.
bool ReadWhole(const QString& path, QByteArray* bytes)
{
    return ReadInputFile(path, qint64(1) << 30, bytes) == InputRead::Ok;
}

// The new files under their temporary names, each beside the name it takes. Unless the store
// completes, every one is deleted again, under whichever name it has by then: the room goes
// back to the medium and no .plf is left naming images that are not there.
class StagedFiles {
public:
    StagedFiles() = default;
    ~StagedFiles()
    {
        if (m_kept)
            return;
        for (const File& file : std::as_const(m_files))
            ::unlink(QFile::encodeName(file.renamed ? file.target : file.staged).constData());
    }
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    void Add(const QString& staged, const QString& target) { m_files.append({staged, target, false}); }
    QString Staged(qsizetype i) const { return m_files.at(i).staged; }

    // Renames each to its name, in the order added. False with *error on the first failure.
    bool PutInPlace(int* error)
    {
        for (File& file : m_files) {
            if (::rename(QFile::encodeName(file.staged).constData(), QFile::encodeName(file.target).constData()) != 0) {
                *error = errno;
                return false;
            }
            file.renamed = true;
        }
        return true;
    }
    void Keep() { m_kept = true; }

private:
    struct File {
        QString staged;
        QString target;
        bool renamed;
    };
    QList<File> m_files;
    bool m_kept = false;
};

} // namespace

bool StoreInFolder(const Presentation& presentation, const SaveWork& work, SaveWorkerOutcome& outcome,
                   const JobReport& report)
{
    // The details are said in the texts of the messages that will show them.
    const TextTable& texts = report.messages.Texts();
    outcome.result = SaveResult::FailureIntact;
    const FolderLock lock(work.folder, LockWaitMs);
    if (lock.Outcome() == FolderLock::Result::Busy)
        return Fail(outcome, Msg::FolderBusy);
    if (lock.Outcome() == FolderLock::Result::Failed)
        return WriteFailed(outcome, texts, lock.Error(), work.folder);
    RemoveStoreLeftovers(work.folder, work.name);
    RemoveStoreLeftoversBeside(work.folder);

    const int count = presentation.Count();
    report.Total(2 * count);
    const Presentation stored = StoredRecord(presentation, work.name);
    const QByteArray plfBytes = PresentationFileBytes(stored);
    const QString plfPath = JoinPath(work.folder, work.name + QStringLiteral(".plf"));
    const auto workingPath = [&](int i) { return JoinPath(work.workingFolder, presentation.Entry(i).FileName); };
    const auto storedPath = [&](int i) { return JoinPath(work.folder, stored.Entry(i).FileName); };

    QList<qint64> sizes{plfBytes.size()};
    for (int i = 0; i < count; ++i)
        sizes.append(QFileInfo(workingPath(i)).size());
    const QStringList replaced =
        StoredPresentationFiles(work.folder, work.name, work.replacing == Replacing::EveryPresentation);
    qint64 needed = 0;
    qint64 available = 0;
    const StoreFit fit = FitOnMedium(work.folder, sizes, replaced, &needed, &available);
    if (fit == StoreFit::Never)
        return Fail(outcome, Msg::DiskFull, RoomDetail(texts, needed, available));
    if (fit == StoreFit::AfterOldGoes)
        DeleteStoredFiles(replaced);

    // The images first and the .plf last: the names the projector looks for appear only at the
    // end, once everything they lead to is on the medium. The files are flushed together once
    // they are all written (one flush of the medium, not one per file).
    StagedFiles staged;
    int error = 0;
    for (int i = 0; i < count; ++i) {
        const int source = ::open(QFile::encodeName(workingPath(i)).constData(), O_RDONLY | O_CLOEXEC);
        if (source < 0)
            return WriteFailed(outcome, texts, errno, storedPath(i));
        QString path;
        const bool copied = StageCopy(source, storedPath(i), &path, &error);
        ::close(source);
        if (!copied)
            return WriteFailed(outcome, texts, error, storedPath(i));
        staged.Add(path, storedPath(i));
        const struct timespec times[2] = {work.fileTime, work.fileTime};
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
        report.Step();
    }
    QString stagedPlf;
    if (!StageBytes(plfBytes, plfPath, &stagedPlf, &error))
        return WriteFailed(outcome, texts, error, plfPath);
    staged.Add(stagedPlf, plfPath);
    if (!SyncMedium(work.folder))
        return WriteFailed(outcome, texts, errno, work.folder);

    // Every file is read back from the medium; one that differs fails the store. The medium is
    // asked for the next files while earlier ones are compared.
    const auto matches = [](const QString& path, const QByteArray& bytes) {
        return ReadBackMatches(path, bytes, nullptr, CachedPages::Requested);
    };
    int requested = 0;
    const auto requestAhead = [&](int from) {
        for (; requested < std::min(count, from + RequestedAhead); ++requested)
            RequestFromMedium(staged.Staged(requested));
    };
    RequestFromMedium(stagedPlf);
    requestAhead(0);
    if (!matches(stagedPlf, plfBytes))
        return Fail(outcome, Msg::PresentationNotCreated, texts.Text(Msg::ReadBackDiffers));
    for (int i = 0; i < count; ++i) {
        requestAhead(i + 1);
        QByteArray bytes;
        if (!ReadWhole(workingPath(i), &bytes) || !matches(staged.Staged(i), bytes))
            return Fail(outcome, Msg::PresentationNotCreated, texts.Text(Msg::ReadBackDiffers));
        report.Step();
    }

    if (fit == StoreFit::SideBySide)
        DeleteStoredFiles(replaced);
    if (!staged.PutInPlace(&error))
        return WriteFailed(outcome, texts, error, work.folder);
    if (!SyncMedium(work.folder))
        return WriteFailed(outcome, texts, errno, work.folder);
    staged.Keep();
    outcome.result = SaveResult::Success;
    outcome.message = 0;
    return true;
}
