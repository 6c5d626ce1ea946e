#pragma once

#include <QString>

// Deletes every file directly in the folder, making read-only files writable first. Subfolders
// and their files stay, and so does the folder itself. Links are deleted, never followed.
// Failures are passed over: what cannot be deleted stays.
void EmptyFolderFiles(const QString& folder);

// The same for a folder already open as a descriptor (which stays open).
void EmptyFolderFilesAt(int folderFd);

