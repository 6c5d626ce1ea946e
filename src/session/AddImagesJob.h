#pragma once

#include "app/Job.h"
#include "session/AppState.h"

class Session;
struct AddImagesInput;
struct AddImagesResult;

// The add-images command's job: adds input to the session's presentation in its working folder,
// at the user's QUALITY_L. Runs on the progress dialog's worker thread; see AddImagesWorker (and
// its result, when asked for), which also takes the files it passes over out of input. With a
// journalState (the state the presentation will have afterwards), the journal is written after
// each file, noting that state.
bool AddImagesJob(Session& session, AddImagesInput& input, const JobReport& report, const WorkerStatusFlag& status,
                  AddImagesResult* result = nullptr, AppState journalState = AppState::Starting);
