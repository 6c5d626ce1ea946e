#pragma once

#include "ScriptedOfficeEngine.h"
#include "session/Session.h"

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>
#include <unistd.h>

// Gives the session an office that reads a deck until it is cancelled, and sends signal to this
// process once it reads: on the event, never after a guessed delay (too early, the signal would
// end the test process itself). Join before looking at the outcome.
class SignalWhileOfficeReads {
public:
    SignalWhileOfficeReads(Session& session, int signal)
    {
        session.SetOfficeEngineMaker([this] {
            auto made = std::make_unique<ScriptedOfficeEngine>();
            made->openWaitsForCancel = true;
            made->opensElsewhere = &m_opens;
            return made;
        });
        // Waits on a count of its own: the command deletes the engine once it has stopped.
        m_thread = std::thread([this, signal] {
            QDeadlineTimer limit(20000);
            while (m_opens.load() == 0 && !limit.hasExpired())
                QThread::msleep(5);
            ::kill(::getpid(), signal);
        });
    }
    ~SignalWhileOfficeReads() { Join(); }

    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<int> m_opens{0};
    std::thread m_thread;
};
