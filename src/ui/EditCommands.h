#pragma once

class CommandWindow;
class PresentationController;

// Editing the presentation: clear, undo, delete the selected image, move it one place or, by a
// drag in the strip, anywhere. The controller edits and tells the window what to show.
class EditCommands {
public:
    EditCommands(PresentationController& controller, CommandWindow& window)
        : m_controller(controller), m_window(window) {}

    void Clear();
    void Undo();
    void Delete();
    void MoveEarlier();
    void MoveLater();
    // The image at from was dragged to position to; it stays selected there.
    void MoveTo(int from, int to);

private:
    PresentationController& m_controller;
    CommandWindow& m_window;
};
