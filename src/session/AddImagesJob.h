#pragma once

#include "app/Job.h"

class Session;
struct AddImagesInput;
struct AddImagesResult;

// The add-images command's job: adds input to the session's presentation in its working folder,
// at the user's QUALITY_L. Runs on the progress dialog's worker thread; see AddImagesWorker (and
// its result, when asked for), which also takes the files it passes over out of input.
bool AddImagesJob(Session& session, AddImagesInput& input, const JobReport& report, const WorkerStatusFlag& status,
                  AddImagesResult* result = nullptr);
