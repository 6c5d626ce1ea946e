/*
 * Moves the working files back out of the work folder and only then lets StoreInFolder write the
 * destination. Both directions of the move take their list from SaveWorkingNames, so the
 * presentation and name must be the same for each. The result travels in outcome, and the bool
 * only repeats whether it succeeded.
 */
#include "document/SaveWorker.h"

#include "app/MessageNumbers.h"
#include "app/SystemError.h"
#include "app/TextPaths.h"
#include "document/Presentation.h"
#include "document/StoreInFolder.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <cstdio>

namespace {

bool Fail(SaveWorkerOutcome& outcome, SaveResult result, int message)
{
    outcome.result = result;
    outcome.message = message;
    return false;
}

} // namespace

QStringList SaveWorkingNames(const Presentation& presentation, const QString& name)
{
    QStringList names{name + QStringLiteral(".plf")};
    QSet<QString> seen;
    for (const ImageEntry& entry : presentation.Entries()) {
        // Entries may share a file, and a second rename of it would fail because the first took it
        // away: a.jpg, b.jpg, a.jpg gives name.plf, a.jpg, b.jpg.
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
            return Fail(outcome, SaveResult::Fatal, WriteFailureMessage(errno, to, Msg::FolderNotCreated));
    }
    return StoreInFolder(presentation, work, outcome, report);
}
