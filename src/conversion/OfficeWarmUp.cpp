#include "OfficeWarmUp.h"

#include "OfficeEngine.h"
#include "app/ThreadPriority.h"

#include <QThread>

OfficeWarmUp::~OfficeWarmUp()
{
    Stop();
}

void OfficeWarmUp::Start(std::unique_ptr<OfficeEngine> engine)
{
    if (m_thread.joinable() || !engine)
        return;
    m_engine = std::move(engine);
    m_done = false;
    m_thread = std::thread([this] {
        // Offices started from here inherit the priority: the window and the user come first.
        LowerCurrentThreadPriority();
        try {
            m_engine->WarmUp(m_status);
        } catch (...) {
            // A warm-up that fails costs the first conversion its time, nothing else.
        }
        m_done = true;
    });
}

void OfficeWarmUp::Wait(const WorkerStatusFlag& status)
{
    while (!m_done.load()) {
        if (CancelRequested(status))
            m_status = WorkerStatus::CancelRequested;
        QThread::msleep(20);
    }
    if (m_thread.joinable())
        m_thread.join();
}

void OfficeWarmUp::Stop()
{
    m_status = WorkerStatus::CancelRequested;
    if (m_thread.joinable())
        m_thread.join();
    m_done = true;
}
