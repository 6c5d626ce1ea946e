#pragma once

#include "app/MessageSink.h"

#include <QTextStream>

#include <mutex>

// The command-line tool's voice: every message becomes one "caption: text" line on its error
// stream, answered as a user who is not there would (see StderrMessageSink::SafeAnswer).
class StreamMessageSink final : public MessageSink {
public:
    explicit StreamMessageSink(QTextStream& err) : m_err(err) {}
    int Show(const QString& caption, const QString& text, MessageStyle style,
             int helpContext) override;

private:
    QTextStream& m_err;
    std::mutex m_mutex;   // workers on two cores may speak at once
};
