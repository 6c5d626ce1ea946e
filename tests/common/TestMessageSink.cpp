/*
 * Records messages in place of a session's own, under one mutex that guards both the script and
 * the record. Construction puts this sink into the session and destruction puts the earlier
 * messenger back, so the session has to outlive the sink.
 */
#include "TestMessageSink.h"

#include "session/Session.h"

TestMessageSink::TestMessageSink(Session& session, const QString& caption)
    : m_session(&session)
    , m_before(session.Messages())
{
    session.SetMessages(Messages(caption));
}

TestMessageSink::~TestMessageSink()
{
    if (m_session)
        m_session->SetMessages(m_before);
}

void TestMessageSink::ScriptAnswers(const QList<int>& answers)
{
    std::lock_guard lock(m_mutex);
    // Replaces whatever is left of an earlier script.
    m_answers = answers;
}

int TestMessageSink::Show(const QString& caption, const QString& text, MessageStyle style,
                          int helpContext)
{
    std::lock_guard lock(m_mutex);
    m_shown.append({caption, text, style, helpContext});
    // The message is recorded before its answer is picked, so one that finds the script empty is
    // still listed.
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return style.buttons == MessageButtons::Ok ? IDOK : StderrMessageSink::SafeAnswer(style.buttons);
}

QList<TestMessageSink::Shown> TestMessageSink::shown() const
{
    std::lock_guard lock(m_mutex);
    return m_shown;
}

QList<int> TestMessageSink::numbers() const
{
    std::lock_guard lock(m_mutex);
    QList<int> result;
    for (const Shown& s : m_shown)
        result.append(s.helpContext);
    return result;
}

void TestMessageSink::clear()
{
    std::lock_guard lock(m_mutex);
    // Unused scripted answers stay queued.
    m_shown.clear();
}
