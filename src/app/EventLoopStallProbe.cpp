/*
 * Measures stalls by how late a 5 ms timer fires. Start resets the figures, OnTick keeps the
 * largest excess over the period, and Stop takes one last reading.
 */
#include "EventLoopStallProbe.h"

#include <algorithm>

namespace {

// Short enough to see a stall of a few frames, long enough to cost nothing.
constexpr int TickMs = 5;

} // namespace

EventLoopStallProbe::EventLoopStallProbe(QObject* parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(TickMs);
    connect(&m_timer, &QTimer::timeout, this, &EventLoopStallProbe::OnTick);
}

void EventLoopStallProbe::Start()
{
    m_longest = 0;
    m_longestEndedAt = 0;
    m_ticks = 0;
    m_clock.start();
    m_lastTick = 0;
    m_timer.start();
}

void EventLoopStallProbe::Stop()
{
    if (!m_timer.isActive())
        return;
    // Counts the gap since the last tick, which would otherwise be lost.
    OnTick();
    m_timer.stop();
}

qint64 EventLoopStallProbe::LongestStallMs() const
{
    if (!m_timer.isActive())
        return m_longest;
    return std::max(m_longest, m_clock.elapsed() - m_lastTick - TickMs);
}

void EventLoopStallProbe::OnTick()
{
    const qint64 now = m_clock.elapsed();
    // Ticks at 100 and 135 ms make a stall of 35 - 5 = 30 ms.
    if (now - m_lastTick - TickMs > m_longest) {
        m_longest = now - m_lastTick - TickMs;
        m_longestEndedAt = now;
    }
    m_lastTick = now;
    ++m_ticks;
}
