#include "AddImagesJob.h"

#include "document/AddImagesWorker.h"
#include "session/Session.h"

bool AddImagesJob(Session& session, const JobReport& report, const WorkerStatusFlag& status,
                  AddImagesResult* result)
{
    AddImagesSettings settings;
    settings.workingFolder = session.WorkingFolder();
    settings.quality = session.Settings().QUALITY_L;
    return AddImagesWorker(session.AddImages, session.Document(), settings, report, status, result);
}
