/*
 * Runs AddImagesWorker with the working folder and the quality setting, the two things it takes
 * from the session, and passes its answer on unchanged.
 */
#include "AddImagesJob.h"

#include "document/AddImagesWorker.h"
#include "session/Session.h"

bool AddImagesJob(const Session& session, AddImagesInput& input, const JobReport& report, const WorkerStatusFlag& status,
                  AddImagesResult* result)
{
    AddImagesSettings settings;
    settings.workingFolder = session.WorkingFolder();
    settings.quality = session.Settings().QUALITY_L;
    return AddImagesWorker(input, settings, report, status, result);
}
