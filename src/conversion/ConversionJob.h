#pragma once

#include "app/Job.h"

// The convert command's job: converts ConversionSourcePath() into the working folder and the
// process-wide presentation, with the office engine of this machine and the user's quality
// setting. Runs on the progress dialog's worker thread; see ConversionWorker.
bool ConversionJob(const JobReport& report, const WorkerStatusFlag& status);
