/*
 * Turns SIGINT, SIGTERM and SIGHUP into a store to a status flag while an object lives. The
 * handler reaches that flag through process-wide atomics, so only one object may live at a time.
 */
#include "InterruptAsCancel.h"

#include <atomic>
#include <cerrno>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<WorkerStatusFlag*> g_interruptible{nullptr};
std::atomic<bool> g_interrupted{false};

void OnInterrupt(int)
{
    // The interrupted code may be about to read errno.
    const int savedErrno = errno;
    g_interrupted.store(true);
    if (WorkerStatusFlag* status = g_interruptible.load())
        status->store(WorkerStatus::CancelRequested);
    errno = savedErrno;
}

} // namespace

InterruptAsCancel::InterruptAsCancel(WorkerStatusFlag& status)
{
    // Both are set before the handlers go in, so that even a first, immediate signal finds the new
    // flag.
    g_interrupted.store(false);
    g_interruptible.store(&status);
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &action, &m_old[i]);
}

InterruptAsCancel::~InterruptAsCancel()
{
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &m_old[i], nullptr);
    g_interruptible.store(nullptr);
}

bool InterruptAsCancel::Interrupted() const
{
    return g_interrupted.load();
}
