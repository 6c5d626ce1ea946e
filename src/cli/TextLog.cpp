#include "TextLog.h"

#include "app/Messages.h"

TextLog::TextLog() : m_next(CurrentMessageSink())
{
    SetMessageSink(this);
}

TextLog::~TextLog()
{
    SetMessageSink(&m_next);
}

QStringList TextLog::Texts() const
{
    std::lock_guard lock(m_mutex);
    return m_texts;
}

int TextLog::Show(const QString& caption, const QString& text, MessageStyle style, int helpContext)
{
    {
        std::lock_guard lock(m_mutex);
        m_texts.append(text);
    }
    return m_next.Show(caption, text, style, helpContext);
}
