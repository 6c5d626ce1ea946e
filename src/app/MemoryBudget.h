#pragma once

#include "Job.h"

#include <QtGlobal>

#include <condition_variable>
#include <mutex>

// Memory that several workers share: each claims what its next piece of work will take before
// it takes it, and waits while the others hold too much. A claim larger than the whole budget
// waits until nothing else is held and then goes alone, so every claim is granted in the end and
// the memory in use stays within the larger of the budget and the largest single claim.
class MemoryBudget {
public:
    explicit MemoryBudget(qint64 capacity) : m_capacity(capacity) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // Held memory, given back when the claim goes.
    class Claim {
    public:
        Claim() = default;
        Claim(Claim&& other) noexcept;
        Claim& operator=(Claim&& other) noexcept;
        ~Claim();
        // False when the wait ended on a cancel instead.
        bool Granted() const { return m_granted; }
        // Makes the claim hold bytes instead, waiting as Take does when it grows. A claim that
        // cannot grow where it stands is given back and waited for anew, so two claims that grow
        // at once never wait for each other. False (and nothing held) when a cancel ended the wait.
        bool Resize(qint64 bytes, const WorkerStatusFlag* status = nullptr);

    private:
        friend class MemoryBudget;
        Claim(MemoryBudget* budget, qint64 bytes) : m_budget(budget), m_bytes(bytes), m_granted(true) {}
        MemoryBudget* m_budget = nullptr;
        qint64 m_bytes = 0;
        bool m_granted = false;
    };

    // Waits until bytes fit (or nothing else is held); a cancel requested through status ends
    // the wait with a claim that is not granted.
    Claim Take(qint64 bytes, const WorkerStatusFlag* status = nullptr);

    qint64 Capacity() const { return m_capacity; }
    qint64 Held() const;
    qint64 MostHeld() const;   // the largest amount held at once so far

private:
    void Give(qint64 bytes);
    bool Resize(Claim& claim, qint64 bytes, const WorkerStatusFlag* status);
    // Waits (the lock held) until bytes fit; false on a cancel.
    bool WaitForRoom(std::unique_lock<std::mutex>& lock, qint64 bytes, const WorkerStatusFlag* status);

    const qint64 m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    qint64 m_held = 0;
    qint64 m_mostHeld = 0;
};
