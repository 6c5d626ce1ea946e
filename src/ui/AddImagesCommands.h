#pragma once

class MainDialog;
class Session;

// Bringing photos into the presentation: the add-images command, and the images of a drop
// (DropCommands decides that a drop adds images). The progress dialog runs the add-images job;
// afterwards the window shows the images where the user pointed, selected and in view.
class AddImagesCommands {
public:
    AddImagesCommands(Session& session, MainDialog& window) : m_session(session), m_window(window) {}

    // The command: the user chooses the files; Ctrl held at OK puts them before the selection.
    void AddImages();
    // The session's DroppedFiles (filtered and sorted) with the Ctrl state of the drop.
    void AddDroppedImages();

private:
    // Adds DroppedFiles next to the selected image; false when the job failed and the window
    // is closing.
    bool RunAddImages();

    Session& m_session;
    MainDialog& m_window;
};
