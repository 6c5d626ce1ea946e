#pragma once

#include "MessageSink.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// A table of "number<TAB>text" lines, and "number<TAB>box<TAB>text" for a message shown in a box,
// box being its icon and buttons: warning-ok, warning-ok-cancel, warning-yes-no-cancel, error-ok,
// question-yes-no, information-ok. Lines starting with '#' are comments. A middle field that names
// no box is reported as a problem, and the text is then all that follows the number (as it was
// before boxes were written into the table, so an old language pack reads as it did).
struct StringTable {
    QHash<int, QString> texts;
    QHash<int, MessageStyle> boxes;
    QStringList problems;   // "line 12: ..." for each line that does not read as a row
};
StringTable ParseStringTableRows(const QByteArray& data);

// The texts of ParseStringTableRows, for the language packs and the guide's explanations.
QHash<int, QString> ParseStringTable(const QByteArray& data);
