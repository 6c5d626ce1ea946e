#pragma once

#include "OfficeKitSlides.h"
#include "app/Job.h"

#include <QString>

#include <memory>
#include <mutex>

class OfficeJobFolder;
class PooledProfile;

// The office's render worker kept for a whole session (the window, kvpx make with several
// decks): loaded once, it serves every conversion of the session, one at a time, and waits
// without using the processor in between. It works in a job folder of its own, where each deck's
// copy goes; one that died (cancelled, crashed on a deck) is started again for the next deck.
// It ends with this object.
class ResidentRenderWorker {
public:
    // office: the office's start program; profileBase: the base of the profile pool.
    ResidentRenderWorker(QString office, QString profileBase);
    ~ResidentRenderWorker();
    ResidentRenderWorker(const ResidentRenderWorker&) = delete;
    ResidentRenderWorker& operator=(const ResidentRenderWorker&) = delete;

    void SetSandbox(const OfficeSandbox& sandbox) { m_sandbox = sandbox; }
    void SetLimits(const OfficeProcess::Limits& limits) { m_limits = limits; }

    // Loads the worker unless it runs; Ok once it waits for decks. Started from a thread of low
    // priority, it keeps that priority. Cancelling through status ends the start.
    OfficeStatus Start(const WorkerStatusFlag* status = nullptr);

    // A deck on the worker: the slides, while the lease lives; the deck's copy is removed and
    // the worker made free for the next deck when it ends.
    class Lease {
    public:
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        OfficeKitSlides& Slides() { return m_owner.m_slides; }

    private:
        friend class ResidentRenderWorker;
        Lease(ResidentRenderWorker& owner, std::unique_lock<std::mutex> lock, QString copy);
        ResidentRenderWorker& m_owner;
        std::unique_lock<std::mutex> m_lock;
        QString m_copy;
    };
    // Opens deck on the worker (started first where needed). Nothing, with *status set, when the
    // worker is busy with another deck (Ok then: the caller uses a worker of its own), cannot
    // start, or the deck cannot be opened.
    std::unique_ptr<Lease> OpenDeck(const QString& deck, const QString& suffix, const WorkerStatusFlag& cancel,
                                    OfficeStatus* status);

    // Whether the worker is loaded and waits for a deck.
    bool IsReady() const { return m_slides.IsIdle(); }

private:
    OfficeStatus StartLocked(const WorkerStatusFlag* status);   // under m_busy

    QString m_office;
    QString m_profileBase;
    OfficeSandbox m_sandbox = OfficeSandbox::Default();
    OfficeProcess::Limits m_limits;
    std::mutex m_busy;   // one deck at a time
    std::unique_ptr<OfficeJobFolder> m_job;
    std::unique_ptr<PooledProfile> m_profile;
    OfficeKitSlides m_slides;
    int m_decks = 0;
};
