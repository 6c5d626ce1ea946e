#pragma once

#include "MessageSink.h"

#include <QString>

// Installs the sink that every later message goes to (not owned; nullptr restores the default,
// which prints to stderr). Set once before any worker runs.
void SetMessageSink(MessageSink* sink);
MessageSink& CurrentMessageSink();

// The caption of every box: the program file's name without its extension.
void SetApplicationName(const QString& name);
QString ApplicationName();

// Shows the box assigned to a message number and returns the button pressed. A number without
// an assigned box shows nothing and returns the number itself.
int ShowMessage(int number);

// Shows the box of a message number with a second line saying more (how much, which, why);
// the help context stays the number's. An empty detail shows the message as it is.
int ShowMessageWith(int number, const QString& detail);

// Shows an already composed text (messages with "%s" or "%d") without a help context.
int ShowText(const QString& text, MessageStyle style);

// The icon and buttons ShowMessage uses for a number, or false when it has no box.
bool MessageBoxStyleFor(int number, MessageStyle* style);

namespace MessageStyles {
inline constexpr MessageStyle WarningOk{MessageIcon::Warning, MessageButtons::Ok};
inline constexpr MessageStyle WarningOkCancel{MessageIcon::Warning, MessageButtons::OkCancel};
inline constexpr MessageStyle WarningYesNoCancel{MessageIcon::Warning, MessageButtons::YesNoCancel};
inline constexpr MessageStyle ErrorOk{MessageIcon::Error, MessageButtons::Ok};
inline constexpr MessageStyle QuestionYesNo{MessageIcon::Question, MessageButtons::YesNo};
} // namespace MessageStyles
