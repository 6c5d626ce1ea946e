#pragma once

#include "app/Messenger.h"

#include <QString>
#include <QTextStream>

#include <mutex>

// Progress of a long command on the error stream. On a terminal one line is redrawn in place;
// on a pipe or a file, where a carriage return does not go back, every step is a line of its
// own, so a log reads one step a line and never glues two together.
class ProgressLine {
public:
    // Whether the stream goes to a terminal is read from the stream's own file.
    explicit ProgressLine(QTextStream& err);
    ProgressLine(QTextStream& err, bool terminal);

    void Show(const QString& text);
    // Ends a line being redrawn, so that what comes next starts a line of its own.
    void Break();

    static bool IsTerminal(const QTextStream& stream);

private:
    QTextStream& m_err;
    const bool m_terminal;
    std::mutex m_mutex;   // messages may come from the workers' threads
    bool m_open = false;
    int m_width = 0;      // of the line being redrawn
};

// Passes every message on after breaking the progress line, so a message never continues it.
// The messages of a run with a progress line go through Messages().
class ProgressBreakingSink final : public MessageSink {
public:
    ProgressBreakingSink(ProgressLine& progress, Messenger next) : m_progress(progress), m_next(std::move(next)) {}
    ProgressBreakingSink(const ProgressBreakingSink&) = delete;
    ProgressBreakingSink& operator=(const ProgressBreakingSink&) = delete;

    Messenger Messages() { return m_next.To(*this); }
    int Show(const QString& caption, const QString& text, MessageStyle style, int helpContext) override;

private:
    ProgressLine& m_progress;
    const Messenger m_next;
};
