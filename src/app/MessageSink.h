#pragma once

#include <QString>

// The buttons a message box can answer with; the numbers are the ones callers compare against.
enum MessageButton : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

enum class MessageIcon { Warning, Error, Question, Information };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

struct MessageStyle {
    MessageIcon icon = MessageIcon::Warning;
    MessageButtons buttons = MessageButtons::Ok;
    bool operator==(const MessageStyle&) const = default;
};

// The program's only way to speak to the user. The desktop program shows modal boxes, the
// command-line tool prints, the tests script the answers. Show() may be called from any thread.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    // helpContext is the message number, or 0 for a composed text.
    // Returns the button pressed: IDOK, IDCANCEL, IDYES or IDNO.
    virtual int Show(const QString& caption, const QString& text, MessageStyle style,
                     int helpContext) = 0;
};

// Prints "caption: text" to stderr and answers as a user who is not there would: OK, and for a
// question the answer that changes nothing (No, or Cancel where it is offered).
class StderrMessageSink final : public MessageSink {
public:
    int Show(const QString& caption, const QString& text, MessageStyle style,
             int helpContext) override;
    static int SafeAnswer(MessageButtons buttons);
};
