#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Whether a presentation fits on the medium of the folder it is stored in, asked before anything
// there is deleted. Sizes count as the medium allocates them: each file rounded up to its
// allocation unit, plus room for the folder's entries.
enum class StoreFit {
    SideBySide,      // the new files fit while the old presentation is still there
    AfterOldGoes,    // they fit only once the old presentation's files are deleted
    Never,           // they do not fit even then
};

// newSizes: the byte size of every file the store writes; oldFiles: the paths of the files it
// replaces (missing ones count nothing). A medium that cannot tell its free room is taken to
// have enough.
// needed and available, when given, receive the bytes the store takes and those it can have
// (the free room plus what the replaced files free); 0 both when the medium cannot tell.
StoreFit FitOnMedium(const QString& folder, const QList<qint64>& newSizes, const QStringList& oldFiles,
                     qint64* needed = nullptr, qint64* available = nullptr);

// size rounded up to a whole number of units (unit > 0).
qint64 RoundedUp(qint64 size, qint64 unit);
