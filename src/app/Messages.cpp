#include "Messages.h"

#include "MessageNumbers.h"
#include "TextTable.h"

#include <cstdio>

bool MessageBoxStyleFor(int number, MessageStyle* style)
{
    // A box is part of the message, not of its translation: it comes from the program's own table
    // whatever language pack is in use.
    return TextTable::BuiltIn()->Box(number, style);
}

MessageStyle MessageBoxFor(int number)
{
    MessageStyle style = MessageStyles::WarningOk;
    if (!MessageBoxStyleFor(number, &style))
        std::fprintf(stderr, "message %d has no box in the string table\n", number);
    return style;
}

int StderrMessageSink::SafeAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok: return IDOK;
    case MessageButtons::OkCancel: return IDCANCEL;
    case MessageButtons::YesNo: return IDNO;
    case MessageButtons::YesNoCancel: return IDCANCEL;
    }
    // Reached only by a value outside the enumeration.
    return IDCANCEL;
}

int StderrMessageSink::Show(const QString& caption, const QString& text, MessageStyle style, int)
{
    // An empty caption also drops the ": ", so the line begins with the text.
    const QByteArray line = (caption.isEmpty() ? text : caption + QStringLiteral(": ") + text).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    // Returns at once without waiting for input, so a job is not held up by a question.
    return SafeAnswer(style.buttons);
}
