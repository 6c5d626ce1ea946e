#pragma once

#include "session/AppState.h"

class Session;

// What the edits do to the session's presentation besides the presentation's own operations.
// They leave the state and the strip alone: PresentationController moves both after them.

// Unsaved stays Unsaved (it has never been stored); anything else is now Modified.
AppState StateAfterEdit(AppState state);

// Undoes the latest edit: the list as it was before it, without the images whose working files
// are gone (message 154 when any is). False, with nothing changed, when there is nothing to undo.
bool UndoLastEdit(Session& session);

// Throws the presentation away: no images, settings and undo reset, every file directly in the
// working folder deleted, no path.
void DiscardPresentation(Session& session);
