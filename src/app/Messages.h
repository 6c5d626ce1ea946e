#pragma once

#include "MessageSink.h"

#include <QString>

// The boxes of the string table's messages; Messenger shows them.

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
