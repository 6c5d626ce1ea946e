#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Measures how long the event loop of the thread it lives on goes without turning: a short
// timer ticks while the probe runs, and the longest gap between two ticks beyond the timer's
// own period is the longest stall. Nested loops (a modal dialog's) turn the timer too.
class EventLoopStallProbe final : public QObject {
    Q_OBJECT

public:
    explicit EventLoopStallProbe(QObject* parent = nullptr);

    void Start();
    void Stop();
    // The longest stall since Start, in milliseconds (a stall still going on counts too).
    qint64 LongestStallMs() const;
    // When the longest stall ended, in milliseconds since Start.
    qint64 LongestStallEndedAtMs() const { return m_longestEndedAt; }
    int Ticks() const { return m_ticks; }

private:
    void OnTick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    qint64 m_longest = 0;
    qint64 m_longestEndedAt = 0;
    int m_ticks = 0;
};
