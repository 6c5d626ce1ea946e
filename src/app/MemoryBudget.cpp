/*
 * Keeps one running total of claimed bytes under a mutex; a worker whose claim would push it past
 * the capacity sleeps until others give bytes back. Take hands out a claim whose destructor
 * returns its bytes through Give, so the budget must outlive its claims. Nothing is allocated
 * here: the total is only bookkeeping.
 */
#include "MemoryBudget.h"

#include <algorithm>
#include <chrono>
#include <utility>

// The source is left without a budget, so its destructor gives nothing back and the bytes are
// returned once.
MemoryBudget::Claim::Claim(Claim&& other) noexcept
    : m_budget(std::exchange(other.m_budget, nullptr)), m_bytes(std::exchange(other.m_bytes, 0)),
      m_granted(std::exchange(other.m_granted, false))
{
}

MemoryBudget::Claim& MemoryBudget::Claim::operator=(Claim&& other) noexcept
{
    if (this != &other) {
        // What this claim held goes back first, or those bytes would stay counted for good.
        if (m_budget)
            m_budget->Give(m_bytes);
        m_budget = std::exchange(other.m_budget, nullptr);
        m_bytes = std::exchange(other.m_bytes, 0);
        m_granted = std::exchange(other.m_granted, false);
    }
    return *this;
}

MemoryBudget::Claim::~Claim()
{
    if (m_budget)
        m_budget->Give(m_bytes);
}

bool MemoryBudget::Claim::Resize(qint64 bytes, const WorkerStatusFlag* status)
{
    return m_budget && m_budget->Resize(*this, std::max<qint64>(0, bytes), status);
}

bool MemoryBudget::WaitForRoom(std::unique_lock<std::mutex>& lock, qint64 bytes, const WorkerStatusFlag* status)
{
    // With capacity 100 and 60 held, 40 fits and 41 waits; 150 gets in only once the total is 0.
    const auto fits = [&] { return m_held == 0 || m_held + bytes <= m_capacity; };
    // The cancel is a flag without a signal of its own: it is looked at now and then.
    while (!fits()) {
        if (status && CancelRequested(*status))
            return false;
        m_freed.wait_for(lock, std::chrono::milliseconds(50));
    }
    m_held += bytes;
    m_mostHeld = std::max(m_mostHeld, m_held);
    return true;
}

MemoryBudget::Claim MemoryBudget::Take(qint64 bytes, const WorkerStatusFlag* status)
{
    bytes = std::max<qint64>(0, bytes);
    std::unique_lock lock(m_mutex);
    if (!WaitForRoom(lock, bytes, status))
        return {};
    return Claim(this, bytes);
}

bool MemoryBudget::Resize(Claim& claim, qint64 bytes, const WorkerStatusFlag* status)
{
    std::unique_lock lock(m_mutex);
    const qint64 others = m_held - claim.m_bytes;
    // With capacity 100, others at 50 and this claim at 30, growing to 50 succeeds at once and 51
    // has to wait.
    if (bytes <= claim.m_bytes || others == 0 || others + bytes <= m_capacity) {
        m_held = others + bytes;
        m_mostHeld = std::max(m_mostHeld, m_held);
        const bool shrunk = bytes < claim.m_bytes;
        claim.m_bytes = bytes;
        if (shrunk) {
            lock.unlock();
            m_freed.notify_all();
        }
        return true;
    }
    // Given back while it waits: another claim that grows can go first.
    m_held = others;
    claim.m_bytes = 0;
    m_freed.notify_all();
    if (!WaitForRoom(lock, bytes, status)) {
        // Detached, the claim holds nothing and later Resize calls on it return false.
        claim.m_budget = nullptr;
        claim.m_granted = false;
        return false;
    }
    claim.m_bytes = bytes;
    return true;
}

qint64 MemoryBudget::Held() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

qint64 MemoryBudget::MostHeld() const
{
    std::lock_guard lock(m_mutex);
    return m_mostHeld;
}

void MemoryBudget::Give(qint64 bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_held -= bytes;
    }
    m_freed.notify_all();
}
