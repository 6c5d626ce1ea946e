#pragma once

#include "app/MessageSink.h"

// Shows the program's messages as modal message boxes on the GUI thread. A worker thread that
// shows a message waits until the user has answered the box on the GUI thread.
class QtMessageSink final : public MessageSink {
public:
    int Show(const QString& caption, const QString& text, MessageStyle style,
             int helpContext) override;

private:
    static int ShowOnGuiThread(const QString& caption, const QString& text, MessageStyle style);
};
