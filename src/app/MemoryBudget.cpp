#include "MemoryBudget.h"

#include <algorithm>
#include <chrono>
#include <utility>

MemoryBudget::Claim::Claim(Claim&& other) noexcept
    : m_budget(std::exchange(other.m_budget, nullptr)), m_bytes(std::exchange(other.m_bytes, 0)),
      m_granted(std::exchange(other.m_granted, false))
{
}

MemoryBudget::Claim& MemoryBudget::Claim::operator=(Claim&& other) noexcept
{
    if (this != &other) {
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

MemoryBudget::Claim MemoryBudget::Take(qint64 bytes, const WorkerStatusFlag* status)
{
    bytes = std::max<qint64>(0, bytes);
    std::unique_lock lock(m_mutex);
    const auto fits = [&] { return m_held == 0 || m_held + bytes <= m_capacity; };
    // The cancel is a flag without a signal of its own: it is looked at now and then.
    while (!fits()) {
        if (status && CancelRequested(*status))
            return {};
        m_freed.wait_for(lock, std::chrono::milliseconds(50));
    }
    m_held += bytes;
    m_mostHeld = std::max(m_mostHeld, m_held);
    return Claim(this, bytes);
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
