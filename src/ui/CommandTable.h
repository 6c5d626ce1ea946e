#pragma once

#include "session/AppState.h"

#include <QHash>
#include <QStringList>

#include <memory>

class CommandWindow;
class DialogCommands;
class PresentationController;

// Everything CommandState reads besides the state, taken once when it starts.
struct CommandInputs {
    bool powerPointAvailable = false;
    int imageCount = 0;          // N
    bool undoAvailable = false;  // the presentation's undo marker is set
    int selected = -1;           // S: 0-based, -1 when nothing is selected
};

// What CommandState applies for one state.
struct CommandAvailability {
    enum class Picture { Unchanged, Shown, Hidden };

    bool changesCommands = false;          // false: leave every command as it is
    Picture picture = Picture::Unchanged;
    QHash<int, bool> enabled;              // command id -> enabled, menu and button alike

    bool IsEnabled(int command) const { return enabled.value(command, false); }
};

// The enabling table: which commands a state allows, given the inputs.
CommandAvailability CommandsFor(AppState state, const CommandInputs& inputs);

// What each command does: it asks the window for what the user must choose (files, a deck, a
// presentation) and hands the rest to the controller; the dialogs are DialogCommands'.
class WindowCommands {
public:
    WindowCommands(PresentationController& controller, CommandWindow& window, std::unique_ptr<DialogCommands> dialogs);
    ~WindowCommands();

    // Runs a command as its menu item, button or key would.
    void Run(int command);
    // Files dropped from the file manager on the strip (local paths in the drop's order; ctrlHeld:
    // Ctrl was down at the drop): the window comes to the front and the controller decides what
    // the files do.
    void FilesDropped(const QStringList& paths, bool ctrlHeld);

private:
    // The user picks a slide deck, which becomes a new, unsaved presentation.
    void Convert();
    // The user chooses photos, added next to the selected image (before it when Ctrl was held at
    // OK) or made into a new presentation.
    void AddImages();
    // Offers to save, then asks for a .plf file to open.
    void Open();

    PresentationController& m_controller;
    CommandWindow& m_window;
    std::unique_ptr<DialogCommands> m_dialogs;
};
