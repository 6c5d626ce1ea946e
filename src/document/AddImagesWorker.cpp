#include "AddImagesWorker.h"

#include "Presentation.h"
#include "document/AddImagesInput.h"
#include "app/JobMessage.h"
#include "app/MessageNumbers.h"
#include "app/Messages.h"
#include "imaging/NormaliseBatch.h"
#include "imaging/NormaliseMessages.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Whether the finished file may go into the presentation. When not, it is deleted and the
// reason shown.
bool FinishedFileFits(const QString& path, const QString& source, qint64 maxSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QFile::remove(path);
        ShowJobMessage(FileNotConverted(source));
        return false;
    }
    const qint64 size = file.size();
    file.close();
    if (size >= maxSize) {
        QFile::remove(path);
        ShowJobMessage({Msg::ImageTooLarge, {QFileInfo(source).fileName()}});
        return false;
    }
    return true;
}

// Puts the added-th image of the run (0-based) next to the insertion point; before is the
// presentation's count when the run began.
bool PutEntry(Presentation& presentation, const AddImagesInput& input, int before, int added,
              const QString& name)
{
    const ImageEntry entry{name, 0, 0};
    // Only the run's first image takes the snapshot: one undo takes the whole run back.
    const bool suppress = added > 0;
    if (input.InsertPosition == -1) {
        return input.NewPresentation ? presentation.AppendPlain(name, 0, 0)
                                     : presentation.Append(entry, suppress);
    }
    if (!input.CtrlNotHeld)
        return presentation.Insert(input.InsertPosition + added, entry, suppress);
    if (before == input.InsertPosition + 1)   // after the last image
        return presentation.Append(entry, suppress);
    return presentation.Insert(input.InsertPosition + added + 1, entry, suppress);
}

} // namespace

bool AddImagesWorker(AddImagesInput& input, Presentation& presentation, const AddImagesSettings& settings,
                     const JobReport& report, const WorkerStatusFlag& status, AddImagesResult* result)
{
    AddImagesResult local;
    AddImagesResult& outcome = result ? *result : local;
    outcome = AddImagesResult();

    const QStringList files = input.DroppedFiles;
    const int before = presentation.Count();
    // A failed run leaves the presentation as it found it, undo included.
    const Presentation original = presentation;
    QStringList addedFiles;
    int passedOver = 0;

    const auto commit = [&](int index, NormaliseResult& r) {
        ShowJobMessages(MessagesNamingSource(r, files[index]));
        if (r.outcome == NormaliseOutcome::Stopped)
            return false;
        bool kept = false;
        if (r.outcome == NormaliseOutcome::Done
            && FinishedFileFits(r.path, files[index], settings.maxImageFileSize)) {
            kept = PutEntry(presentation, input, before, outcome.added, QFileInfo(r.path).fileName());
            if (kept) {
                addedFiles.append(r.path);
                ++outcome.added;
            } else {
                QFile::remove(r.path);
            }
        }
        if (!kept)
            input.DroppedFiles.removeAt(index - passedOver++);
        return true;
    };

    NormaliseBatchSettings batch;
    batch.workingFolder = settings.workingFolder;
    batch.quality = settings.quality;
    batch.threads = settings.threads;
    const NormaliseBatchSummary summary = RunNormaliseBatch(files, batch, commit, report, &status);
    if (summary.end == NormaliseBatchSummary::End::Stopped) {
        presentation = original;
        for (const QString& path : std::as_const(addedFiles))
            QFile::remove(path);
        outcome.added = 0;
        return false;
    }
    outcome.cancelled = summary.end == NormaliseBatchSummary::End::Cancelled;
    return true;
}
