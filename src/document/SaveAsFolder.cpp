/*
 * Finds out whether chosen/name can take a presentation, with or without making the folder. Both
 * functions test the length first, then probe the chosen folder, then look for a presentation, and
 * must stay in step because callers rely on the check to foretell the real run. Only a failure to
 * make the folder itself escapes the check.
 */
#include "SaveAsFolder.h"

#include "app/Messenger.h"
#include "Destination.h"
#include "StoredPresentation.h"
#include "app/TextPaths.h"

SaveAsFolder CheckSaveAsFolder(const QString& chosen, const QString& name, const Messenger& messages)
{
    // The outcome starts as Failed, so a failed probe needs no branch of its own.
    SaveAsFolder target;
    target.folder = JoinPath(chosen, name);
    if (StoredPathTooLong(chosen, name))
        target.outcome = SaveAsFolder::Outcome::TooLong;
    else if (ProbeDestination(chosen, messages))
        target.outcome = FolderHasPresentation(target.folder) ? SaveAsFolder::Outcome::HoldsPresentation
                                                              : SaveAsFolder::Outcome::Ready;
    return target;
}

SaveAsFolder PrepareSaveAsFolder(const QString& chosen, const QString& name, const Messenger& messages)
{
    SaveAsFolder target;
    target.folder = JoinPath(chosen, name);
    if (StoredPathTooLong(chosen, name)) {
        target.outcome = SaveAsFolder::Outcome::TooLong;
        return target;
    }
    if (!ProbeDestination(chosen, messages))
        return target;
    switch (CreateStoreFolder(target.folder, messages)) {
    case StoreFolder::Failed:
        return target;
    // A folder just made is empty, so it is not searched for a presentation.
    case StoreFolder::Created:
        target.created = true;
        target.outcome = SaveAsFolder::Outcome::Ready;
        return target;
    case StoreFolder::Exists:
        target.outcome = FolderHasPresentation(target.folder) ? SaveAsFolder::Outcome::HoldsPresentation
                                                              : SaveAsFolder::Outcome::Ready;
        return target;
    }
    return target;
}
