#pragma once

#include <QString>

class MainDialog;
class Session;

// Opening a stored presentation into the window.
class OpenCommands {
public:
    OpenCommands(Session& session, MainDialog& window) : m_session(session), m_window(window) {}

    // The open command (32776): offers to save, asks for a .plf file and opens it.
    void Open();
    // Opens the .plf at path as the open command would, without asking for a file: for a file
    // dropped on the window or named on the command line.
    void OpenFile(const QString& path);

private:
    // Everything after the file has been chosen.
    void OpenChosen(const QString& path);

    Session& m_session;
    MainDialog& m_window;
};
