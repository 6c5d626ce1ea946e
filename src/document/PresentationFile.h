#pragma once

#include <QString>
#include <QStringList>

class Presentation;

// The .plf file the projector reads: UTF-16 LE text without a byte-order mark, a [Settings]
// section with five keys and a [File] section with one "name,attribute1,attribute2" line per image.

// Writes folder/name.plf from the record's settings and entries. The file appears only when it
// was written completely (an older file of that name stays until then); on false the message
// (166 write-protected, 185 disk full, 171 otherwise) has been shown.
bool WritePresentationFile(const Presentation& record, const QString& folder, const QString& name);

// The entries of a file that was read, by the names the file gives them: those whose image was
// found and copied, and those left out because their image was missing.
struct PlfEntryReport {
    QStringList kept;
    QStringList missing;
};

// Reads the .plf at path into presentation (expected empty) and copies every listed image that
// exists beside it into workingFolder as "PRead_D-001.ext" onward. Entries whose image is missing
// are left out. False when the file cannot be opened or is not in the format (the caller shows
// 187); what was read before the failure is left in place.
bool ReadPresentationFile(const QString& path, Presentation& presentation, const QString& workingFolder,
                          PlfEntryReport* report = nullptr);

// The entry names of the .plf at path, in file order, without converting any value. False (and
// names empty) when the file cannot be opened or is not laid out as a presentation file.
bool ReadEntryNames(const QString& path, QStringList& names);

// The name an entry may carry: a bare file name, so that no file can point outside its folder.
bool IsBareEntryName(const QString& name);
