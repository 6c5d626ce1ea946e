#pragma once

class MainDialog;
class Session;

// Editing the presentation: clear, undo, delete the selected image, move it one place.
class EditCommands {
public:
    EditCommands(Session& session, MainDialog& window) : m_session(session), m_window(window) {}

    void Clear();
    void Undo();
    void Delete();
    void MoveEarlier();
    void MoveLater();

private:
    Session& m_session;
    MainDialog& m_window;
};
