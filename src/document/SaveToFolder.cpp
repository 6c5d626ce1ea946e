/*
 * Runs a save around its background part. The working .plf is written, then moved with the images
 * into WORK, so that emptying the working folder deletes only what does not belong to the
 * presentation. SaveWorker, started through runJob, brings the files back and writes the
 * destination. Its result and message travel in one outcome that is read after the job has ended.
 */
#include "document/SaveToFolder.h"

#include "app/FolderFiles.h"
#include "app/Messenger.h"
#include "app/SystemError.h"
#include "app/TextPaths.h"
#include "document/Presentation.h"
#include "document/PresentationFile.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// WORK lies inside the working folder, so a move is normally a rename within one file system and
// copies no image data.
bool Rename(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Moves the working .plf and each image file into the work folder. On a failure the files moved
// so far go back and false is returned with errno of the failed move in *error; *restored tells
// whether they all went back.
bool MoveAside(const Presentation& presentation, const QString& name, const QString& workingFolder,
               const QString& workFolder, int* error, bool* restored)
{
    const QStringList names = SaveWorkingNames(presentation, name);
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (Rename(JoinPath(workingFolder, names.at(i)), JoinPath(workFolder, names.at(i))))
            continue;
        *error = errno;
        *restored = true;
        // Rename stands left of && so that each file is tried even after one could not go back.
        // When the third move fails (i = 2), files 0 and 1 are returned.
        for (qsizetype j = 0; j < i; ++j)
            *restored = Rename(JoinPath(workFolder, names.at(j)), JoinPath(workingFolder, names.at(j))) && *restored;
        return false;
    }
    return true;
}

} // namespace

QString WorkFolderPath(const QString& workingFolder)
{
    return JoinPath(workingFolder, QStringLiteral("WORK"));
}

SaveResult SaveToFolder(const Presentation& presentation, const QString& workingFolder, const QString& base,
                        const Messenger& messages, const JobRunner& runJob, Replacing replacing)
{
    SaveWork work;
    work.workingFolder = workingFolder;
    work.workFolder = WorkFolderPath(workingFolder);
    // A base of "/media/stick/Trip/Trip" gives the folder "/media/stick/Trip" and the name "Trip".
    work.folder = FolderOfPath(base);
    work.name = FileNameOfPath(base);
    work.replacing = replacing;

    ::mkdir(QFile::encodeName(work.workFolder).constData(), 0700);
    if (!WritePresentationFile(presentation, workingFolder, work.name, messages))
        return SaveResult::Fatal;
    // Files left in WORK by an earlier save would make the rmdir calls below fail.
    EmptyFolderFiles(work.workFolder);

    ::clock_gettime(CLOCK_REALTIME, &work.fileTime);
    int error = 0;
    bool restored = true;
    // If every file went back, WORK is removed and the save ends intact. Otherwise WORK still
    // holds part of the presentation and must stay, and the ending is Fatal.
    if (!MoveAside(presentation, work.name, workingFolder, work.workFolder, &error, &restored)) {
        messages.Show(WriteFailureMessage(error, work.workFolder));
        if (!restored)
            return SaveResult::Fatal;
        ::rmdir(QFile::encodeName(work.workFolder).constData());
        return SaveResult::FailureIntact;
    }
    // Must come after MoveAside: before it, the presentation's own images would be deleted here.
    EmptyFolderFiles(workingFolder);

    // Starts as Fatal, so a runner that returns without running the job leaves WORK and its images
    // in place.
    SaveWorkerOutcome outcome;
    // Captures locals by reference, so runJob must not return before the job has ended.
    const JobFunction job = [&](const JobReport& report, const WorkerStatusFlag& status) {
        return SaveWorker(presentation, work, outcome, report, status);
    };
    if (runJob) {
        runJob(job);
    } else {
        WorkerStatusFlag status{WorkerStatus::Running};
        JobReport report;
        report.messages = messages;
        job(report, status);
    }

    // After a fatal ending the work folder may still hold images: it is left as it is.
    if (outcome.result != SaveResult::Fatal) {
        // rmdir removes only an empty folder, hence the emptying first.
        EmptyFolderFiles(work.workFolder);
        ::rmdir(QFile::encodeName(work.workFolder).constData());
    }
    if (outcome.message != 0)
        messages.ShowWith(outcome.message, outcome.detail);
    return outcome.result;
}
