#pragma once

#include "app/Job.h"

#include <memory>
#include <thread>

class OfficeEngine;

// Gets the office ready for the first conversion of a session while the user looks at the
// window: on a thread of its own at low priority, the engine's WarmUp runs once and ends, so an
// idle program keeps nothing running. A conversion waits for it (it does what the conversion
// would otherwise do first); leaving the program ends it.
class OfficeWarmUp {
public:
    OfficeWarmUp() = default;
    ~OfficeWarmUp();
    OfficeWarmUp(const OfficeWarmUp&) = delete;
    OfficeWarmUp& operator=(const OfficeWarmUp&) = delete;

    // Starts warming with engine; nothing when a warm-up runs or ran already.
    void Start(std::unique_ptr<OfficeEngine> engine);
    // Waits until the warm-up has ended; a cancel request in status ends it at once instead.
    void Wait(const WorkerStatusFlag& status);
    // Ends it at once and waits for that.
    void Stop();
    bool Running() const { return !m_done.load(); }

private:
    std::unique_ptr<OfficeEngine> m_engine;
    WorkerStatusFlag m_status{WorkerStatus::Running};
    std::atomic<bool> m_done{true};
    std::thread m_thread;
};
