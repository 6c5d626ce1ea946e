#pragma once

#include "app/Job.h"

#include <csignal>

// While it lives, Ctrl-C, SIGTERM and SIGHUP (the terminal closed) become a cancel request on
// status instead of ending the process: the office runs in a session of its own, so it would not
// see the signal and would go on without us. Cancelling ends it (and our job folder) the way the
// progress dialog's Cancel does. The handling from before comes back on destruction.
class InterruptAsCancel {
public:
    explicit InterruptAsCancel(WorkerStatusFlag& status);
    ~InterruptAsCancel();
    InterruptAsCancel(const InterruptAsCancel&) = delete;
    InterruptAsCancel& operator=(const InterruptAsCancel&) = delete;

    bool Interrupted() const;

private:
    struct sigaction m_old[3] = {};
};
