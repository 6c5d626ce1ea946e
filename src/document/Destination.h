#pragma once

#include <QString>

class Messenger;

// Where a presentation saved under a new name goes: checks on the chosen folder before
// anything is written there.

// True when a file can be created in folder: a probe file "C43<hex>.tmp" is created and deleted
// again. On false its message has been shown: 166 write-protected, 185 full, 160 the folder or
// its medium is gone, 171 anything else.
bool ProbeDestination(const QString& folder, const Messenger& messages);

// The message ProbeDestination shows for the errno of a failed creation in folder.
int ProbeFailureMessage(int errnoValue, const QString& folder);

// True when the folder may be chosen as a destination: an existing folder that is neither the
// working folder nor inside it. Links are resolved first, so no path leads into it.
bool DestinationAllowed(const QString& folder, const QString& workingFolder);

// True for the system's own folders (the root, /bin, /usr, /etc and the like, and what is inside
// those that hold only the system): never a presentation's destination, nor where a choice of
// one starts. /run, /var and /media themselves are, but not the media mounted below them.
bool IsSystemFolder(const QString& folder);

// True when a presentation named name cannot be stored in folder: the folder plus the longest
// path inside it (folder/name/name-001.ext, counted as twice the name and 10 characters)
// exceeds 255 characters. The caller shows message 113.
bool StoredPathTooLong(const QString& folder, const QString& name);

// The outcome of making the presentation's folder.
enum class StoreFolder {
    Created,
    Exists,   // a folder of that name is already there
    Failed,   // its message has been shown: 166, 185 or 121
};

// Creates folder (its parent must exist). An existing folder is used as it is; anything else
// of that name in the way is a failure (121).
StoreFolder CreateStoreFolder(const QString& folder, const Messenger& messages);
