#pragma once

class MainDialog;
class Session;

// The convert command: the user picks a slide deck, the progress dialog runs the conversion job
// into the working folder, and the window shows the new, unsaved presentation.
class ConvertCommands {
public:
    ConvertCommands(Session& session, MainDialog& window) : m_session(session), m_window(window) {}

    void Convert();

private:
    Session& m_session;
    MainDialog& m_window;
};
