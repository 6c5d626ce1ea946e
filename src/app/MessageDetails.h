#pragma once

#include <QString>
#include <QtGlobal>

// The second lines of messages that say how much, which or why (Messenger::ShowWith), in the
// texts given (the messenger's that will show them).

class TextTable;

// "Needed: 1.2 GB, free: 800 MB." in the texts' language.
QString RoomDetail(const TextTable& texts, qint64 needed, qint64 available);

// The system's words for an errno value: "Reason: Read-only file system."
QString ReasonDetail(const TextTable& texts, int errnoValue);

// The reason worth adding to a write failure's message: the system's words where the message
// itself does not say why (the file or folder cannot be created), else nothing.
QString WriteFailureDetail(const TextTable& texts, int message, int errnoValue);

// "Characters that cannot be used: ? *" for the given characters, a space between them and an
// invisible one written as U+0009; empty for none.
QString CharactersDetail(const TextTable& texts, const QString& characters);
