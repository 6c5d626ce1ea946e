#pragma once

#include "session/AppState.h"

#include <QHash>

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
