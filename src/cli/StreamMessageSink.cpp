#include "StreamMessageSink.h"

int StreamMessageSink::Show(const QString& caption, const QString& text, MessageStyle style, int)
{
    std::lock_guard lock(m_mutex);
    // One message, one line: a reason shown below in a box follows on the same line here.
    const QString line = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (caption.isEmpty())
        m_err << line << Qt::endl;
    else
        m_err << caption << ": " << line << Qt::endl;
    return StderrMessageSink::SafeAnswer(style.buttons);
}
