#pragma once

#include "app/Job.h"

class Session;
struct AddImagesResult;

// The add-images command's job: adds the session's AddImages input to its presentation in its
// working folder, at the user's QUALITY_L. Runs on the progress dialog's worker thread; see
// AddImagesWorker (and its result, when asked for).
bool AddImagesJob(Session& session, const JobReport& report, const WorkerStatusFlag& status,
                  AddImagesResult* result = nullptr);
