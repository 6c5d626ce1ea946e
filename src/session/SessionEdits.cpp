/*
 * Applies edits that also involve the working folder or path, and works out the state that
 * follows.
 */
#include "session/SessionEdits.h"

#include "app/FolderFiles.h"
#include "session/Session.h"

AppState StateAfterEdit(AppState state)
{
    return state == AppState::Unsaved ? AppState::Unsaved : AppState::Modified;
}

bool UndoLastEdit(Session& session)
{
    return session.Document().Restore(session.WorkingFolder(), session.Messages());
}

void DiscardPresentation(Session& session)
{
    session.Document().Reset();
    // Before the working folder is created its path is empty, and there is nothing to delete.
    if (!session.WorkingFolder().isEmpty())
        EmptyFolderFiles(session.WorkingFolder());
    session.PresentationPath.clear();
}
