/*
 * Shows messages by number or as finished text: a number's box comes from MessageBoxFor, its words
 * from the texts held, and every path ends in Send, which picks the sink. Captioned and Speaking
 * return an altered copy and leave the original as it was. Copies share the sink by pointer, so it
 * must outlive them.
 */
#include "Messenger.h"

#include "MessageFormat.h"
#include "Messages.h"

Messenger::Messenger(MessageSink& sink, QString caption) : m_sink(&sink), m_caption(std::move(caption)) {}

Messenger Messenger::Captioned(const QString& caption) const
{
    Messenger captioned = *this;
    captioned.m_caption = caption;
    return captioned;
}

Messenger Messenger::Speaking(std::shared_ptr<const TextTable> texts) const
{
    Messenger speaking = *this;
    // Texts() dereferences this pointer unchecked, so null is replaced here.
    speaking.m_texts = texts ? std::move(texts) : TextTable::BuiltIn();
    return speaking;
}

const TextTable& Messenger::Texts() const
{
    return *m_texts;
}

const std::shared_ptr<const TextTable>& Messenger::SharedTexts() const
{
    return m_texts;
}

int Messenger::Send(const QString& text, MessageStyle style, int helpContext) const
{
    if (m_sink)
        return m_sink->Show(m_caption, text, style, helpContext);
    StderrMessageSink printed;
    return printed.Show(m_caption, text, style, helpContext);
}

int Messenger::Show(int number) const
{
    const MessageStyle style = MessageBoxFor(number);
    return Send(Text(number), style, number);
}

int Messenger::ShowWith(int number, const QString& detail) const
{
    if (detail.isEmpty())
        return Show(number);
    const MessageStyle style = MessageBoxFor(number);
    return Send(Text(number) + QLatin1Char('\n') + detail, style, number);
}

int Messenger::Show(const JobMessage& message) const
{
    // A plain number keeps its help context and its text skips FormatMessageText; a composed one
    // goes out with context 0.
    if (message.arguments.isEmpty() && message.reason == 0)
        return Show(message.number);
    const MessageStyle style = MessageBoxFor(message.number);
    QString text = FormatMessageText(Text(message.number), message.arguments);
    // The reason is itself a message number; its text is added after formatting, so a percent sign
    // in it stays as written.
    if (message.reason != 0)
        text += QLatin1Char('\n') + Text(message.reason);
    return ShowText(text, style);
}

void Messenger::ShowAll(const JobMessages& messages) const
{
    for (const JobMessage& message : messages)
        Show(message);
}

int Messenger::ShowText(const QString& text, MessageStyle style) const
{
    return Send(text, style, 0);
}
