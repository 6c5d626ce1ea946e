#include "ConversionJob.h"

#include "ConversionWorker.h"
#include "app/Session.h"

bool ConversionJob(Session& session, const JobReport& report, const WorkerStatusFlag& status,
                   ConversionResult* result)
{
    // What the warm-up still does is what this conversion would have to do first.
    session.WarmUp().Wait(status);
    const auto engine = session.MakeOfficeEngine();
    return ConversionWorker(session.ConversionSourcePath, session.WorkingFolder(), *engine,
                            session.Document(), ConversionSettingsFor(session.Settings()), report, status, result);
}
