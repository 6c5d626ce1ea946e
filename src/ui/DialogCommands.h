#pragma once

class MainDialog;
class Session;

// The dialogs the window opens: the slide-show settings, the options, help and the version.
class DialogCommands {
public:
    DialogCommands(Session& session, MainDialog& window) : m_session(session), m_window(window) {}

    void PresentationSettings();
    void Options();
    void Help();
    void Version();

private:
    Session& m_session;
    MainDialog& m_window;
};
