#include "ConversionJob.h"

#include "ConversionSource.h"
#include "ConversionWorker.h"
#include "OfficeEngineFactory.h"
#include "app/AppSettings.h"
#include "app/WorkingFolder.h"
#include "document/Presentation.h"

bool ConversionJob(const JobReport& report, const WorkerStatusFlag& status)
{
    const auto engine = MakeOfficeEngine();
    return ConversionWorker(ConversionSourcePath(), WorkingFolder(), *engine, ThePresentation(),
                            ConversionSettingsFor(TheAppSettings()), report, status);
}
