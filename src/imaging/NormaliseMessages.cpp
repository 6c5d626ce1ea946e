#include "NormaliseMessages.h"

#include <QFileInfo>

namespace {

constexpr int ConversionFailed = 169;
constexpr int FileNotConvertedText = 1260;

} // namespace

JobMessage FileNotConverted(const QString& source, int reason)
{
    return JobMessage{FileNotConvertedText, {QFileInfo(source).fileName()}, reason};
}

JobMessages MessagesNamingSource(const NormaliseResult& result, const QString& source)
{
    JobMessages messages;
    messages.reserve(result.messages.size());
    for (const JobMessage& message : result.messages) {
        if (message.number == ConversionFailed && message.arguments.isEmpty())
            messages.append(FileNotConverted(source, message.reason));
        else
            messages.append(message);
    }
    return messages;
}
