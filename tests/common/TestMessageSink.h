#pragma once

#include "app/Job.h"
#include "app/Messenger.h"

#include <QList>
#include <QString>

#include <mutex>

class Session;

// Records every message the code under test shows and answers from a script (IDOK, or the
// given default for questions, when the script has run out). The code under test gets it as
// Messages(), or as the messages of the session given, for as long as the sink lives.
class TestMessageSink final : public MessageSink {
public:
    struct Shown {
        QString caption;
        QString text;
        MessageStyle style;
        int helpContext = 0;   // the message number of Show, 0 for a composed text
    };

    TestMessageSink() = default;
    explicit TestMessageSink(Session& session, const QString& caption = QString());
    ~TestMessageSink() override;
    TestMessageSink(const TestMessageSink&) = delete;
    TestMessageSink& operator=(const TestMessageSink&) = delete;

    Messenger Messages(const QString& caption = QString()) { return Messenger(*this, caption); }

    void ScriptAnswers(const QList<int>& answers);
    int Show(const QString& caption, const QString& text, MessageStyle style,
             int helpContext) override;

    QList<Shown> shown() const;
    QList<int> numbers() const;   // the help contexts, in order
    void clear();

private:
    Session* m_session = nullptr;
    Messenger m_before;   // the session's messages before
    mutable std::mutex m_mutex;
    QList<int> m_answers;
    QList<Shown> m_shown;
};

// A job's report that only carries messages.
inline JobReport ReportTo(const Messenger& messages)
{
    JobReport report;
    report.messages = messages;
    return report;
}
