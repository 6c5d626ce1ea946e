#pragma once

#include "ScriptedOfficeEngine.h"
#include "app/Session.h"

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
            m_engine = made.get();
            return made;
        });
        m_thread = std::thread([this, signal] {
            QDeadlineTimer limit(20000);
            while (!(m_engine.load() && m_engine.load()->opens > 0) && !limit.hasExpired())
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
    std::atomic<ScriptedOfficeEngine*> m_engine{nullptr};
    std::thread m_thread;
};
