/*
 * Runs the add-images worker on the session's own input and document; the file size limit and
 * thread count keep their defaults.
 */
#include "AddImagesJob.h"

#include "AddImagesWorker.h"
#include "app/Session.h"

bool AddImagesJob(Session& session, const JobReport& report, const WorkerStatusFlag& status,
                  AddImagesResult* result)
{
    AddImagesSettings settings;
    settings.workingFolder = session.WorkingFolder();
    settings.quality = session.Settings().QUALITY_L;
    return AddImagesWorker(session.AddImages, session.Document(), settings, report, status, result);
}
