#pragma once

#include <QString>
#include <QStringList>

// The stored presentations of a folder: each a .plf file and the images it names beside it.

// Deletes the .plf file at plfPath and, in its folder, each file names lists (read-only ones made
// writable first). Only bare file names are taken: a name with a path separator, "." or ".."
// is passed over, so no list can reach outside the folder. Failures are passed over.
void DeleteStoredPresentation(const QString& plfPath, const QStringList& names);

// Deletes every .plf file directly in folder (the extension in any case) and the images each
// names. A .plf file that is not in the format is deleted alone.
void DeletePresentationsInFolder(const QString& folder);

// True when folder holds an entry named *.plf (the extension in any case).
bool FolderHasPresentation(const QString& folder);

// The temporary files an interrupted store (killed, or its stick pulled) left in folder, by bare
// name: regular files named "N.plf" or "N-<number>.<ext>" followed by a dot and six letters or
// digits (in any case, as FAT does not keep it), N being the folder's own name, the name of a
// presentation in it, or one of names. Nothing else is taken for one.
QStringList StoreLeftovers(const QString& folder, const QStringList& names = {});

// Deletes them, with name among the names.
void RemoveStoreLeftovers(const QString& folder, const QString& name);

// Deletes those in each folder beside folder (the other presentations' folders of the medium),
// passing over a folder that a store holds now.
void RemoveStoreLeftoversBeside(const QString& folder);

// The files that replacing the stored presentation folder/name.plf deletes: the .plf and the
// images it names that are there (bare names only). With every, those of every presentation of
// the folder.
QStringList StoredPresentationFiles(const QString& folder, const QString& name, bool every);

// Deletes each file of paths (read-only ones made writable first); failures are passed over.
void DeleteStoredFiles(const QStringList& paths);
