/*
 * Names the source file in conversion failures: MessagesNamingSource copies a result's messages in
 * order and swaps each bare failure for one built by FileNotConverted.
 */
#include "NormaliseMessages.h"

#include "app/MessageNumbers.h"

#include <QFileInfo>

JobMessage FileNotConverted(const QString& source, int reason)
{
    return JobMessage{Msg::FileNotConverted, {QFileInfo(source).fileName()}, reason};
}

JobMessages MessagesNamingSource(const NormaliseResult& result, const QString& source)
{
    JobMessages messages;
    messages.reserve(result.messages.size());
    for (const JobMessage& message : result.messages) {
        // A failure that already has arguments passes through unchanged.
        if (message.number == Msg::ConversionFailed && message.arguments.isEmpty())
            messages.append(FileNotConverted(source, message.reason));
        else
            messages.append(message);
    }
    return messages;
}
