#pragma once

class MainDialog;
class Session;

// Editing the presentation: clear, undo, delete the selected image, move it one place or, by a
// drag in the strip, anywhere. Each leaves the strip's selection and scrolling where the user
// expects them and reloads the strip from the presentation.
class EditCommands {
public:
    EditCommands(Session& session, MainDialog& window) : m_session(session), m_window(window) {}

    void Clear();
    void Undo();
    void Delete();
    void MoveEarlier();
    void MoveLater();
    // The image at from was dragged to position to; it stays selected there.
    void MoveTo(int from, int to);

private:
    // Whether a presentation is shown: the edits do nothing in the empty window or during a job.
    bool HoldsPresentation() const;
    // Moves the selected image one place earlier (-1) or later (1).
    void MoveSelected(int step);
    // After an edit: the counter and the commands for the new list and state.
    void Finish();

    Session& m_session;
    MainDialog& m_window;
};
