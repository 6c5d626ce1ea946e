#include "StreamMessageSink.h"

int StreamMessageSink::Show(const QString& caption, const QString& text, MessageStyle style, int)
{
    std::lock_guard lock(m_mutex);
    if (caption.isEmpty())
        m_err << text << Qt::endl;
    else
        m_err << caption << ": " << text << Qt::endl;
    return StderrMessageSink::SafeAnswer(style.buttons);
}
