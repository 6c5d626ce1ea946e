#pragma once

#include <QStringList>

class CommandWindow;
class PresentationController;

// Files dropped from the file manager on the strip: the window comes to the front and the
// controller decides what the files do.
class DropCommands {
public:
    DropCommands(PresentationController& controller, CommandWindow& window)
        : m_controller(controller), m_window(window) {}

    // Local files in the order the drop gave them; ctrlHeld: Ctrl was down at the drop.
    void FilesDropped(const QStringList& paths, bool ctrlHeld);

private:
    PresentationController& m_controller;
    CommandWindow& m_window;
};
