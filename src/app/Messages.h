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

// Shows the box the string table gives a message number and returns the button pressed. A number
// without a box there is a fault: it is said on stderr and shown as a warning with OK.
int ShowMessage(int number);

// Shows the box of a message number with a second line saying more (how much, which, why);
// the help context stays the number's. An empty detail shows the message as it is.
int ShowMessageWith(int number, const QString& detail);

// Shows an already composed text (messages with "%s" or "%d") without a help context.
int ShowText(const QString& text, MessageStyle style);

// The icon and buttons the string table gives a number, or false when it has no box.
bool MessageBoxStyleFor(int number, MessageStyle* style);

// The box of a message about to be shown. A number without one in the table is a fault of the
// program (MessagesTest finds such numbers in the sources): it is said on stderr, and the message
// is still shown, as a warning with OK, so that what it tells the user is not lost.
MessageStyle MessageBoxFor(int number);

namespace MessageStyles {
inline constexpr MessageStyle WarningOk{MessageIcon::Warning, MessageButtons::Ok};
inline constexpr MessageStyle WarningOkCancel{MessageIcon::Warning, MessageButtons::OkCancel};
inline constexpr MessageStyle WarningYesNoCancel{MessageIcon::Warning, MessageButtons::YesNoCancel};
inline constexpr MessageStyle ErrorOk{MessageIcon::Error, MessageButtons::Ok};
inline constexpr MessageStyle QuestionYesNo{MessageIcon::Question, MessageButtons::YesNo};
} // namespace MessageStyles
