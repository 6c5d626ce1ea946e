#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Deletes every file directly in the folder, making read-only files writable first. Subfolders
// and their files stay, and so does the folder itself. Links are deleted, never followed.
// Failures are passed over: what cannot be deleted stays.
void EmptyFolderFiles(const QString& folder);

// The names in an open folder (without "." and ".."), in the order the file system gives them.
QList<QByteArray> FolderEntryNames(int folderFd);

// The same for a folder already open as a descriptor (which stays open).
void EmptyFolderFilesAt(int folderFd);


// Deletes everything in the open folder: its files and, down to depth levels, its subfolders with
// what they hold. Links are deleted, never followed; what cannot be deleted stays.
void EmptyFolderTreeAt(int folderFd, int depth = 8);
