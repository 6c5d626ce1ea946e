#pragma once

#include "app/Messenger.h"

#include <QStringList>

#include <mutex>

// Keeps the text of every message given to it and passes each on to next: a run that fails
// still tells a script why in its one JSON document. The run's messages go through Messages().
class TextLog final : public MessageSink {
public:
    explicit TextLog(Messenger next) : m_next(std::move(next)) {}
    TextLog(const TextLog&) = delete;
    TextLog& operator=(const TextLog&) = delete;

    Messenger Messages() { return m_next.To(*this); }
    QStringList Texts() const;
    int Show(const QString& caption, const QString& text, MessageStyle style, int helpContext) override;

private:
    mutable std::mutex m_mutex;
    const Messenger m_next;
    QStringList m_texts;
};
