/*
 * Turns a list of dropped files into finished images and places them in a presentation, in two
 * separate steps. AddImagesWorker runs the normalising batch, whose commit callback shows
 * messages, keeps or drops each result and trims the input list. PlaceAddedImages then takes the
 * resulting names and inserts them, touching no files itself.
 */
#include "AddImagesWorker.h"

#include "Presentation.h"
#include "document/AddImagesInput.h"
#include "app/JobMessage.h"
#include "app/MessageNumbers.h"
#include "app/Messenger.h"
#include "imaging/NormaliseBatch.h"
#include "imaging/NormaliseMessages.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Whether the finished file may go into the presentation. When not, it is deleted and the
// reason shown.
bool FinishedFileFits(const QString& path, const QString& source, qint64 maxSize, const Messenger& messages)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QFile::remove(path);
        messages.Show(FileNotConverted(source));
        return false;
    }
    const qint64 size = file.size();
    file.close();
    // A file of exactly maxSize bytes is refused too.
    if (size >= maxSize) {
        QFile::remove(path);
        messages.Show({Msg::ImageTooLarge, {QFileInfo(source).fileName()}});
        return false;
    }
    return true;
}

} // namespace

bool AddImagesWorker(AddImagesInput& input, const AddImagesSettings& settings, const JobReport& report,
                     const WorkerStatusFlag& status, AddImagesResult* result)
{
    AddImagesResult local;
    AddImagesResult& outcome = result ? *result : local;
    outcome = AddImagesResult();

    // A copy, so that the indexes given to commit keep their meaning while input.DroppedFiles
    // shrinks.
    const QStringList files = input.DroppedFiles;
    QStringList addedFiles;
    int passedOver = 0;

    const auto commit = [&](int index, NormaliseResult& r) {
        report.messages.ShowAll(MessagesNamingSource(r, files[index]));
        if (r.outcome == NormaliseOutcome::Stopped)
            return false;
        if (r.outcome == NormaliseOutcome::Done
            && FinishedFileFits(r.path, files[index], settings.maxImageFileSize, report.messages)) {
            addedFiles.append(r.path);
            outcome.names.append(QFileInfo(r.path).fileName());
            ++outcome.added;
            report.Ready(outcome.names);
        } else {
            // Earlier removals have moved the later paths down, hence the correction, which relies
            // on commits coming in ascending index order. With four files and numbers 1 and 3
            // dropped, the first removal is at 1 - 0 = 1 and the second at 3 - 1 = 2.
            input.DroppedFiles.removeAt(index - passedOver++);
        }
        return true;
    };

    NormaliseBatchSettings batch;
    batch.workingFolder = settings.workingFolder;
    batch.quality = settings.quality;
    batch.threads = settings.threads;
    const NormaliseBatchSummary summary = RunNormaliseBatch(files, batch, commit, report, &status);
    if (summary.end == NormaliseBatchSummary::End::Stopped) {
        for (const QString& path : std::as_const(addedFiles))
            QFile::remove(path);
        outcome.added = 0;
        outcome.names.clear();
        return false;
    }
    // Unlike a stopped run, a cancelled one keeps its files and names and still returns true.
    outcome.cancelled = summary.end == NormaliseBatchSummary::End::Cancelled;
    return true;
}

bool PlaceAddedImages(Presentation& presentation, const AddImagesInput& input, const QStringList& names)
{
    // Counted before the loop, since each image placed would otherwise change the test for the
    // last position.
    const int before = presentation.Count();
    for (int added = 0; added < names.size(); ++added) {
        const ImageEntry entry{names.at(added), 0, 0};
        // Only the run's first image takes the snapshot: one undo takes the whole run back.
        const bool suppress = added > 0;
        // Adding the loop index keeps the run in order. With InsertPosition 2 and two names, they
        // go in at 2 and 3 when placed before it, at 3 and 4 when placed after it.
        bool put = false;
        if (input.InsertPosition == -1)
            put = input.NewPresentation ? presentation.AppendPlain(entry.FileName, 0, 0) : presentation.Append(entry, suppress);
        else if (!input.CtrlNotHeld)
            put = presentation.Insert(input.InsertPosition + added, entry, suppress);
        else if (before == input.InsertPosition + 1)   // after the last image
            put = presentation.Append(entry, suppress);
        else
            put = presentation.Insert(input.InsertPosition + added + 1, entry, suppress);
        if (!put)
            return false;
    }
    return true;
}
