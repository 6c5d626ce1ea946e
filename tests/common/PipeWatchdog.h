#pragma once

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

constexpr auto PipeDeadline = std::chrono::seconds(5);

// Frees a command that blocks on the pipe once the deadline has passed, so that a failing run
// ends instead of hanging: a writer appears and goes (which ends a blocked open and any read).
class PipeWatchdog {
public:
    PipeWatchdog(QByteArray pipe, int writer) : m_pipe(std::move(pipe)), m_writer(writer), m_thread([this] { Run(); }) {}
    ~PipeWatchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_one();
        m_thread.join();
        if (m_writer >= 0)
            ::close(m_writer);
    }

private:
    void Run()
    {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, PipeDeadline, [this] { return m_done; }))
            return;
        if (m_writer >= 0) {
            ::close(m_writer);
            m_writer = -1;
        }
        // Keep freeing: a command may open the pipe again.
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; })) {
            const int fd = ::open(m_pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    }

    QByteArray m_pipe;
    int m_writer;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

