#pragma once

#include <QString>

// The private folder that holds every working file of the presentation being edited: made fresh
// at start (leftover files of an earlier run deleted), removed at exit. It is one folder per user
// ("TavroKvpxTemp-<uid>", mode 0700) in the temporary folder, or "Temp" beside the program when
// the temporary folder is unusable. A link planted in its place, a folder owned by someone else,
// or anything else that is not our own folder is never used, emptied or followed.

// Creates the folder in QDir::tempPath(), else applicationDirPath() + "/Temp", and sets folder to
// its path without a trailing '/'. On failure shows message 185, empties folder, returns false.
bool CreateWorkingFolder(QString* folder);

// The same with the two places given; the core of CreateWorkingFolder.
bool CreateWorkingFolderIn(const QString& tempFolder, const QString& fallbackFolder, QString* folder);

// Deletes the files directly in the folder (read-only ones made writable first) and then the
// folder itself when it is empty. Subfolders and their files are left, and the folder with them.
// Does nothing to a folder that is a link or not the user's own.
void RemoveWorkingFolder(const QString& folder);

// The name of the folder in the temporary folder for this user.
QString WorkingFolderName();
