#pragma once

#include <QString>

// Text from a file (a name in a .plf, a path) as it may be shown on a terminal: control
// characters, which could move the cursor, set the window's title or start a line of their own,
// are written as escapes ("\x1B", "\u202E"), and so is the backslash that begins one, so that
// what is shown always tells the name apart from any other.
QString TerminalText(const QString& text);
