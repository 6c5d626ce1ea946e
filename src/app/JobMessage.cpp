/*
 * Turns reported job messages into shown texts, in list order.
 */
#include "JobMessage.h"

#include "MessageFormat.h"
#include "Messages.h"
#include "StringTable.h"

int ShowJobMessage(const JobMessage& message)
{
    // The number alone is enough here; with arguments or a reason the text is built below and its
    // style looked up separately.
    if (message.arguments.isEmpty() && message.reason == 0)
        return ShowMessage(message.number);
    const MessageStyle style = MessageBoxFor(message.number);
    QString text = FormatMessageText(LoadText(message.number), message.arguments);
    if (message.reason != 0)
        text += QLatin1Char('\n') + LoadText(message.reason);
    return ShowText(text, style);
}

void ShowJobMessages(const JobMessages& messages)
{
    for (const JobMessage& message : messages)
        ShowJobMessage(message);
}
