#pragma once

#include "app/MessageSink.h"
#include "app/TextTable.h"

#include <memory>

// Shows the program's messages as modal message boxes on the GUI thread. A worker thread that
// shows a message waits until the user has answered the box on the GUI thread.
class QtMessageSink final : public MessageSink {
public:
    int Show(const QString& caption, const QString& text, MessageStyle style,
             int helpContext) override;

    // The texts of the boxes' OK and Cancel buttons: the session's, set before any job runs.
    void SetTexts(std::shared_ptr<const TextTable> texts) { m_texts = std::move(texts); }

private:
    int ShowOnGuiThread(const QString& caption, const QString& text, MessageStyle style) const;

    std::shared_ptr<const TextTable> m_texts = TextTable::BuiltIn();
};
