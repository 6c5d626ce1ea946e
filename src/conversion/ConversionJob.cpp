#include "ConversionJob.h"

#include "ConversionWorker.h"
#include "app/Session.h"

bool ConversionJob(Session& session, const JobReport& report, const WorkerStatusFlag& status,
                   ConversionResult* result)
{
    const auto engine = session.MakeOfficeEngine();
    return ConversionWorker(session.ConversionSourcePath, session.WorkingFolder(), *engine,
                            session.Document(), ConversionSettingsFor(session.Settings()), report, status, result);
}
