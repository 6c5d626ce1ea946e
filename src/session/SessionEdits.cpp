/*
 * Applies edits to the session's document and keeps the state in step with them. A move or undo
 * that the document refuses returns before the state is touched, while a delete moves the state
 * either way.
 */
#include "session/SessionEdits.h"

#include "app/FolderFiles.h"
#include "session/Session.h"

AppState StateAfterEdit(AppState state)
{
    return state == AppState::Unsaved ? AppState::Unsaved : AppState::Modified;
}

bool DeleteImage(Session& session, int position)
{
    // Equal ends make a range of one image.
    const bool removed = session.Document().RemoveRange(position, position);
    session.SetState(StateAfterEdit(session.State()));
    return removed;
}

bool MoveImage(Session& session, int from, int to)
{
    if (!session.Document().Move(from, to))
        return false;
    session.SetState(StateAfterEdit(session.State()));
    return true;
}

bool UndoLastEdit(Session& session)
{
    if (!session.Document().Restore(session.WorkingFolder()))
        return false;
    session.SetState(StateAfterEdit(session.State()));
    return true;
}

void DiscardPresentation(Session& session)
{
    session.Document().Reset();
    // Before the working folder is created its path is empty and there are no files to delete.
    if (!session.WorkingFolder().isEmpty())
        EmptyFolderFiles(session.WorkingFolder());
    session.SetState(AppState::Empty);
    session.PresentationPath.clear();
}
