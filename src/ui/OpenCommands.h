#pragma once

class MainDialog;
class Session;

// Opening a stored presentation into the window.
class OpenCommands {
public:
    OpenCommands(Session& session, MainDialog& window) : m_session(session), m_window(window) {}

    void Open();

private:
    Session& m_session;
    MainDialog& m_window;
};
