#pragma once

#include "app/Job.h"

#include <QString>

class Session;
struct ConversionResult;

// The convert command's job: converts the deck at deckPath into the session's working folder,
// with the session's office engine and the user's quality setting, and lists the slides made in
// its result (result.slides) for the caller to append on its own thread: the job never touches
// the presentation. Runs on the progress dialog's worker thread; see ConversionWorker.
bool ConversionJob(Session& session, const QString& deckPath, const JobReport& report,
                   const WorkerStatusFlag& status, ConversionResult* result = nullptr);
