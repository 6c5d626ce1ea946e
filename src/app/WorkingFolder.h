#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class FolderLock;
class Messenger;

// The private folder that holds every working file of the presentation being edited: one per
// running copy, locked by it while it runs, removed at exit. It is "TavroKvpxTemp-<uid>" (mode
// 0700) in the temporary folder, or "Temp" beside the program when the temporary folder is
// unusable and the program's folder is the user's own, writable by no one else; a copy that
// finds the folder locked by another running copy takes "<name>-2", "-3", ... A link planted in its place, a folder owned by someone else, or anything else that is not
// our own folder is never used, emptied or followed.
//
// A folder whose copy is gone (it is not locked) is taken over and emptied, subfolders and all,
// unless it still holds a presentation (a working .plf, in it or in its WORK): such a folder is
// passed over and listed in *left, to be offered back to the user. So are the folders of gone
// copies under the later names ("-2" ... "-16"); those among them that hold no presentation are
// removed.

// Creates the folder in QDir::tempPath(), else applicationDirPath() + "/Temp", and sets folder to
// its path without a trailing '/'. *lock (when given) receives the lock that keeps the folder
// this copy's; without it the folder is free again on return. On failure shows message 185
// through messages, empties folder, returns false.
bool CreateWorkingFolder(const Messenger& messages, QString* folder, std::unique_ptr<FolderLock>* lock = nullptr,
                         QStringList* left = nullptr);

// The same with the two places given; the core of CreateWorkingFolder.
bool CreateWorkingFolderIn(const Messenger& messages, const QString& tempFolder, const QString& fallbackFolder,
                           QString* folder, std::unique_ptr<FolderLock>* lock = nullptr, QStringList* left = nullptr);

// Deletes the files directly in the folder (read-only ones made writable first) and then the
// folder itself when it is empty. Subfolders and their files are left, and the folder with them:
// the images of a save that failed half-way stay for the next start to offer back.
// Does nothing to a folder that is a link or not the user's own.
void RemoveWorkingFolder(const QString& folder);

// Deletes a folder listed in left by CreateWorkingFolder, with everything in it, unless a
// running copy holds it by now.
void RemoveLeftWorkingFolder(const QString& folder);

// The name of the folder in the temporary folder for this user.
QString WorkingFolderName();
