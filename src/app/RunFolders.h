#pragma once

#include <QString>

// The private folders a command run works in ("kvpx-make-XXXXXX" in the temporary folder): each
// run locks its own while it lives, so the folder of a run that was killed is known by its free
// lock and removed by a later run.

// Deletes, with everything in them, the folders in parent whose names begin with prefix, that
// belong to this user and that no running process holds locked. An empty one younger than a
// minute is passed over: a run that has just made it may not have locked it yet.
void RemoveLeftRunFolders(const QString& parent, const QString& prefix);
