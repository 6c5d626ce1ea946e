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
    ConversionResult& outcome = result ? *result : local;
    const bool opened = ConversionWorker(deckPath, session.WorkingFolder(), *engine,
                                         ConversionSettingsFor(session.Settings()), report, status, outcome);
    // Every slide made stays, also those before a part of the deck failed.
    for (const QString& name : std::as_const(outcome.slides))
        session.Document().AppendPlain(name, 0, 0);
    return opened;
}
