#pragma once

#include "app/MessageSink.h"

#include <QList>
#include <QString>

#include <mutex>

// Records every message the code under test shows and answers from a script (IDOK, or the
// given default for questions, when the script has run out). Installs itself while it lives.
class TestMessageSink final : public MessageSink {
public:
    struct Shown {
        QString caption;
        QString text;
        MessageStyle style;
        int helpContext = 0;   // the message number for ShowMessage, 0 for ShowText
    };

    TestMessageSink();
    ~TestMessageSink() override;

    void ScriptAnswers(const QList<int>& answers);
    int Show(const QString& caption, const QString& text, MessageStyle style,
             int helpContext) override;

    QList<Shown> shown() const;
    QList<int> numbers() const;   // the help contexts, in order
    void clear();

private:
    mutable std::mutex m_mutex;
    QList<int> m_answers;
    QList<Shown> m_shown;
};
