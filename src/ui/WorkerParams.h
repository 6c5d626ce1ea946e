#pragma once

#include "session/AppState.h"
#include "app/Job.h"

#include <functional>

// The job the progress dialog runs on its worker thread.
using WorkerFunction = JobFunction;

// What the progress dialog hands to its worker thread. The job's own inputs (the deck, the image
// files, the presentation) travel inside the worker function, bound by the command that runs it.
struct WorkerParams {
    AppState mode = AppState::Empty;
    WorkerFunction worker;
};
