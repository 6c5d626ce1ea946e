#include "AddImagesJob.h"

#include "document/AddImagesWorker.h"
#include "session/PresentationJournal.h"
#include "session/Session.h"

bool AddImagesJob(Session& session, AddImagesInput& input, const JobReport& report, const WorkerStatusFlag& status,
                  AddImagesResult* result, AppState journalState)
{
    AddImagesSettings settings;
    settings.workingFolder = session.WorkingFolder();
    settings.quality = session.Settings().QUALITY_L;
    JobReport journaled = report;
    if (journalState != AppState::Starting) {
        // Each image is in the journal once it is in the presentation: killed during a long
        // addition, the next start still offers those added so far.
        journaled.step = [&session, &report, journalState] {
            RecordJournal(session, QString(), journalState);
            report.Step();
        };
    }
    return AddImagesWorker(input, session.Document(), settings, journaled, status, result);
}
