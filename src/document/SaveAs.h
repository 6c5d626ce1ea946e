#pragma once

#include "document/SaveToFolder.h"

#include <QString>

#include <functional>

// Save as once a folder and a name are chosen: the one sequence behind the desktop program's
// Save As and kvpx make, so both take the same steps and store the same files. The presentation
// goes into chosen/name (made when missing). Where that folder holds a presentation already,
// mayReplace decides (the window asks, kvpx make has --replace); a name too long for the medium
// shows message 113. store runs the store its own way (under a progress dialog, or with a
// progress line) and a store that fails takes away the folder made for it. Messages go to messages.
struct SaveAsOutcome {
    enum class End {
        Stored,        // base + ".plf" holds the presentation
        ChooseAgain,   // too long a name, or replacing declined: nothing was touched
        Unusable,      // the chosen folder or chosen/name cannot be written (message shown)
        StoreFailed,   // store ran and failed: result says how
    };
    End end = End::Unusable;
    SaveResult result = SaveResult::FailureIntact;
    QString base;   // chosen/name/name
};
using SaveAsStore = std::function<SaveResult(const QString& base, Replacing replacing)>;
using ReplaceDecision = std::function<bool()>;

SaveAsOutcome SaveAs(const QString& chosen, const QString& name, const ReplaceDecision& mayReplace,
                     const SaveAsStore& store, const Messenger& messages);

// The same decisions before any work and without making anything, for a caller with long work
// ahead of the store (kvpx make converts first): false when SaveAs would not store.
bool SaveAsWouldStore(const QString& chosen, const QString& name, const ReplaceDecision& mayReplace,
                      const Messenger& messages);
