#pragma once

#include "app/MessageSink.h"

#include <QStringList>

#include <mutex>

// Keeps the text of every message of a run and passes it on, for as long as it lives: a run that
// fails still tells a script why in its one JSON document.
class TextLog final : public MessageSink {
public:
    TextLog();
    ~TextLog() override;
    TextLog(const TextLog&) = delete;
    TextLog& operator=(const TextLog&) = delete;

    QStringList Texts() const;
    int Show(const QString& caption, const QString& text, MessageStyle style, int helpContext) override;

private:
    mutable std::mutex m_mutex;
    MessageSink& m_next;
    QStringList m_texts;
};
