#pragma once

#include "app/AppState.h"
#include "app/Job.h"

#include <functional>

// A job's work: a plain function that reports through JobReport and, where it can stop early,
// reads the status between items. Returns true on success (a cancelled job succeeds too).
using WorkerFunction = std::function<bool(const JobReport& report, const WorkerStatusFlag& status)>;

// What the progress dialog hands to its worker thread. The job's own inputs (the deck, the image
// files, the presentation) travel inside the worker function, bound by the command that runs it.
struct WorkerParams {
    AppState mode = AppState::Empty;
    WorkerFunction worker;
    bool saveAs = false;   // true when mode is SavingAs
};
