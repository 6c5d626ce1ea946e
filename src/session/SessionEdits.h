#pragma once

#include "session/AppState.h"

class Session;

// The edits the window offers on the session's presentation, without the window: the strip's
// selection and scrolling are the caller's. Each edit moves the state as an edit does.

// Unsaved stays Unsaved (it has never been stored); anything else is now Modified.
AppState StateAfterEdit(AppState state);

// Removes the image at position. The state moves even when nothing was removed (no such
// position), as the delete command has always done. True when an image was removed.
bool DeleteImage(Session& session, int position);

// Moves the image at from to position to, one undoable edit. False, with nothing changed (the
// state neither), when either position is outside the list or they are the same.
bool MoveImage(Session& session, int from, int to);

// Undoes the latest edit: the list as it was before it, without the images whose working files
// are gone (message 154 when any is). False, with nothing changed, when there is nothing to undo.
bool UndoLastEdit(Session& session);

// Throws the presentation away: no images, settings and undo reset, every file directly in the
// working folder deleted, no path, state Empty.
void DiscardPresentation(Session& session);
