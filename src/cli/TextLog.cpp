/*
 * Stores each message's text under a lock, then releases it before forwarding the message and
 * returning the answer.
 */
#include "TextLog.h"

QStringList TextLog::Texts() const
{
    std::lock_guard lock(m_mutex);
    return m_texts;
}

int TextLog::Show(const QString&, const QString& text, MessageStyle style, int helpContext)
{
    {
        std::lock_guard lock(m_mutex);
        m_texts.append(text);
    }
    return m_next.Send(text, style, helpContext);
}
