#pragma once

#include "app/Job.h"

class Session;
struct ConversionResult;

// The convert command's job: converts the session's ConversionSourcePath into its working folder
// and presentation, with the session's office engine and the user's quality setting. Runs on
// the progress dialog's worker thread; see ConversionWorker (and its result, when asked for).
bool ConversionJob(Session& session, const JobReport& report, const WorkerStatusFlag& status,
                   ConversionResult* result = nullptr);
