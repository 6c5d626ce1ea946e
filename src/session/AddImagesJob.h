#pragma once

#include "app/Job.h"

class Session;
struct AddImagesInput;
struct AddImagesResult;

// The add-images command's job: makes the images of input in the session's working folder, at
// the user's QUALITY_L, and lists them in its result for the caller to place (PlaceAddedImages)
// on its own thread. Runs on the progress dialog's worker thread and reads the session only; see
// AddImagesWorker, which also takes the files it passes over out of input.
bool AddImagesJob(const Session& session, AddImagesInput& input, const JobReport& report, const WorkerStatusFlag& status,
                  AddImagesResult* result = nullptr);
