#include "JobMessage.h"

#include "MessageFormat.h"
#include "Messages.h"
#include "StringTable.h"

int ShowJobMessage(const JobMessage& message)
{
    if (message.arguments.isEmpty())
        return ShowMessage(message.number);
    MessageStyle style = MessageStyles::WarningOk;
    MessageBoxStyleFor(message.number, &style);
    return ShowText(FormatMessageText(LoadText(message.number), message.arguments), style);
}

void ShowJobMessages(const JobMessages& messages)
{
    for (const JobMessage& message : messages)
        ShowJobMessage(message);
}
