#include "ConversionJob.h"

#include "conversion/ConversionWorker.h"
#include "session/PresentationJournal.h"
#include "session/Session.h"

#include <QFileInfo>

bool ConversionJob(Session& session, const QString& deckPath, const JobReport& report,
                   const WorkerStatusFlag& status, ConversionResult* result)
{
    // What the warm-up still does is what this conversion would have to do first.
    session.WarmUp().Wait(status);
    const auto engine = session.MakeOfficeEngine();
    ConversionResult local;
    ConversionResult& outcome = result ? *result : local;
    // The slides shown while later ones are made are journaled as they come: killed during a long
    // conversion, the next start still offers them, under the deck's name.
    JobReport journaled = report;
    journaled.ready = [&session, &report, &deckPath](const QStringList& names) {
        Presentation shown;
        for (const QString& name : names)
            shown.AppendPlain(name, 0, 0);
        RecordJournalOf(session, shown, AppState::Unsaved, QFileInfo(deckPath).completeBaseName());
        report.Ready(names);
    };
    const bool opened = ConversionWorker(deckPath, session.WorkingFolder(), *engine,
                                         ConversionSettingsFor(session.Settings()), journaled, status, outcome);
    // Every slide made stays, also those before a part of the deck failed.
    for (const QString& name : std::as_const(outcome.slides))
        session.Document().AppendPlain(name, 0, 0);
    return opened;
}
