#pragma once

#include "Messenger.h"

#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>

// The status byte shared by the progress dialog and its worker.
enum class WorkerStatus : std::uint8_t {
    CancelRequested = 0,
    Running = 1,
    Failed = 2,
    Succeeded = 3,
};

using WorkerStatusFlag = std::atomic<WorkerStatus>;

// How a long job reports progress: total once, then step after each item. Any may be empty.
// Workers are plain synchronous functions; the caller decides which thread runs them.
// ready: the files made so far (names in the job's folder, in order), when the job has to wait
// before it can make more; a window shows them before the job ends.
// messages: where the job's messages go, the session's (the use case that starts the job puts
// them there); a report without them prints them.
struct JobReport {
    std::function<void(int)> total;
    std::function<void()> step;
    std::function<void(const QStringList&)> ready;
    Messenger messages;

    void Total(int n) const { if (total) total(n); }
    void Step() const { if (step) step(); }
    void Ready(const QStringList& names) const { if (ready) ready(names); }
};

// A job's work: a plain function that reports through JobReport and, where it can stop early,
// reads the status between items. Returns true on success (a cancelled job succeeds too).
using JobFunction = std::function<bool(const JobReport& report, const WorkerStatusFlag& status)>;

inline bool CancelRequested(const WorkerStatusFlag& status)
{
    return status.load() == WorkerStatus::CancelRequested;
}
