#pragma once

#include <QString>

class Messenger;

// The folder a save under a new name stores the presentation in: a folder named like the
// presentation inside the chosen one. The desktop program's save as and kvpx make take the same
// steps, so the same list stores the same files.

struct SaveAsFolder {
    enum class Outcome {
        Ready,               // folder exists and holds no presentation: store there
        TooLong,             // chosen/name/name-001.ext would be too long (the caller shows 113)
        Failed,              // the chosen folder or the new one cannot be written (message shown)
        HoldsPresentation,   // folder holds a .plf already: replace it or choose another name
    };
    Outcome outcome = Outcome::Failed;
    QString folder;        // chosen/name
    bool created = false;  // the folder was made by this call
};

// The outcome PrepareSaveAsFolder would have, without making anything.
SaveAsFolder CheckSaveAsFolder(const QString& chosen, const QString& name, const Messenger& messages);

// Probes the chosen folder and makes chosen/name (an existing folder is used as it is). A store
// into a HoldsPresentation folder replaces every presentation in it (Replacing::EveryPresentation).
SaveAsFolder PrepareSaveAsFolder(const QString& chosen, const QString& name, const Messenger& messages);
