/*
 * Show and Break keep the open flag and the drawn width in step under one mutex.
 * ProgressBreakingSink calls Break before it sends a message on.
 */
#include "ProgressLine.h"


#include <QFile>

#include <unistd.h>

ProgressLine::ProgressLine(QTextStream& err)
    : ProgressLine(err, IsTerminal(err))
{
}

ProgressLine::ProgressLine(QTextStream& err, bool terminal)
    : m_err(err)
    , m_terminal(terminal)
{
}

bool ProgressLine::IsTerminal(const QTextStream& stream)
{
    // A stream without a QFile behind it, such as one writing to a string, counts as no terminal.
    const auto* file = qobject_cast<const QFile*>(stream.device());
    return file && file->handle() >= 0 && ::isatty(file->handle()) == 1;
}

void ProgressLine::Show(const QString& text)
{
    std::lock_guard lock(m_mutex);
    if (!m_terminal) {
        m_err << text << '\n';
        m_err.flush();
        return;
    }
    // A shorter text than the one it replaces blanks the rest of the old one.
    const int width = int(text.size());
    // "done" after "12/100" is padded with 2 blanks.
    m_err << '\r' << text << QString(std::max(0, m_width - width), QLatin1Char(' '));
    m_err.flush();
    m_width = std::max(m_width, width);
    m_open = true;
}

void ProgressLine::Break()
{
    std::lock_guard lock(m_mutex);
    // With no line open no newline is written, so repeated calls add no empty lines.
    if (m_open)
        m_err << '\n';
    m_err.flush();
    m_open = false;
    m_width = 0;
}

int ProgressBreakingSink::Show(const QString&, const QString& text, MessageStyle style, int helpContext)
{
    m_progress.Break();
    return m_next.Send(text, style, helpContext);
}
