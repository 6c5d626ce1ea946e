#pragma once

#include <QString>

class MainDialog;
class Session;

// The convert command: the user picks a slide deck, the progress dialog runs the conversion job
// into the working folder, and the window shows the new, unsaved presentation. A deck dropped
// on the empty window goes the same way.
class ConvertCommands {
public:
    ConvertCommands(Session& session, MainDialog& window) : m_session(session), m_window(window) {}

    void Convert();
    // A dropped deck also gets its presentation file in the working folder, under the deck's
    // name, and the strip takes the focus afterwards.
    void ConvertDroppedDeck(const QString& deckPath);

private:
    void ConvertDeck(const QString& deckPath, bool dropped);

    Session& m_session;
    MainDialog& m_window;
};
