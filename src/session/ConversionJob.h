#pragma once

#include "app/Job.h"

#include <QString>

class Session;
struct ConversionResult;

// The convert command's job: converts the deck at deckPath into the session's working folder
// and presentation, with the session's office engine and the user's quality setting. Runs on
// the progress dialog's worker thread; see ConversionWorker (and its result, when asked for).
bool ConversionJob(Session& session, const QString& deckPath, const JobReport& report,
                   const WorkerStatusFlag& status, ConversionResult* result = nullptr);
