#pragma once

#include <QString>

class Session;

enum class OpenResult {
    Opened,       // to be shown Saved
    Unreadable,   // message 187 shown; the presentation is empty
    Fatal,        // the working copy could not be written (its message shown); the program must end
};

// Loads the stored presentation at path (made absolute) into the session, whose presentation
// has been discarded: the paths are set to the file's, its images are copied into the working
// folder as "PRead_D-001.ext" onward (images missing beside the file are left out without a
// word) and the working copy "<name>.plf" is written there.
OpenResult LoadPresentation(Session& session, const QString& path);
