#include "ConversionJob.h"

#include "conversion/ConversionWorker.h"
#include "session/Session.h"

bool ConversionJob(Session& session, const QString& deckPath, const JobReport& report,
                   const WorkerStatusFlag& status, ConversionResult* result)
{
    // What the warm-up still does is what this conversion would have to do first.
    session.WarmUp().Wait(status);
    const auto engine = session.MakeOfficeEngine();
    ConversionResult local;
    return ConversionWorker(deckPath, session.WorkingFolder(), *engine, ConversionSettingsFor(session.Settings()),
                            report, status, result ? *result : local);
}
