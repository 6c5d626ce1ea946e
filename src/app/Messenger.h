#pragma once

#include "JobMessage.h"
#include "MessageSink.h"
#include "TextTable.h"

#include <QString>

#include <memory>

// How the program speaks to the user: the sink its messages go to (the window's boxes, kvpx's
// lines, a test's script), the caption every box carries and the texts it speaks (the session's
// language pack, or the program's own). A small value, owned where it is decided: the session
// holds the program's, a job gets it with its report, a test makes its own.
// Without a sink, messages are printed to stderr as a user who is not there would answer them.
class Messenger {
public:
    Messenger() = default;
    explicit Messenger(MessageSink& sink, QString caption = QString());

    MessageSink* Sink() const { return m_sink; }
    const QString& Caption() const { return m_caption; }
    // The same caption and texts, another sink (one that passes each message on to this one's, say).
    Messenger To(MessageSink& sink) const
    {
        Messenger to = *this;
        to.m_sink = &sink;
        return to;
    }
    Messenger Captioned(const QString& caption) const;
    // The same sink and caption, speaking these texts (null: the program's own).
    Messenger Speaking(std::shared_ptr<const TextTable> texts) const;

    const TextTable& Texts() const;
    const std::shared_ptr<const TextTable>& SharedTexts() const;
    QString Text(int number) const { return Texts().Text(number); }

    // Shows the box the string table gives a message number and returns the button pressed. A
    // number without a box there is a fault: it is said on stderr and shown as a warning with OK.
    int Show(int number) const;
    // The box of a number with a second line saying more (how much, which, why); the help
    // context stays the number's. An empty detail shows the message as it is.
    int ShowWith(int number, const QString& detail) const;
    // A job's message: a number without places or reason as Show(number) shows it; a text with
    // places or a reason is composed from the table and shown in the number's box.
    int Show(const JobMessage& message) const;
    void ShowAll(const JobMessages& messages) const;
    // An already composed text, without a help context.
    int ShowText(const QString& text, MessageStyle style) const;

    // Hands a finished text to the sink under this caption (one that prints to stderr when there
    // is none): what a sink that passes messages on calls.
    int Send(const QString& text, MessageStyle style, int helpContext) const;

private:
    MessageSink* m_sink = nullptr;
    QString m_caption;
    std::shared_ptr<const TextTable> m_texts = TextTable::BuiltIn();
};
