#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class Messenger;

class Presentation;

// The .plf file the projector reads: UTF-16 LE text without a byte-order mark, a [Settings]
// section with five keys and a [File] section with one "name,attribute1,attribute2" line per image.

// Far more than 500 entries of the longest names take; a larger file is not a presentation's and
// is refused before it is read.
inline constexpr qint64 MaxPresentationFileBytes = 4 * 1024 * 1024;

// The bytes of the file for the record's settings and entries.
QByteArray PresentationFileBytes(const Presentation& record);

// Writes folder/name.plf from the record's settings and entries. The file appears only when it
// was written completely (an older file of that name stays until then); on false the message
// (166 write-protected, 185 disk full, 171 otherwise) has been shown.
bool WritePresentationFile(const Presentation& record, const QString& folder, const QString& name,
                           const Messenger& messages);

// The entries of a file that was read, by the names the file gives them: those whose image was
// found (and copied), and those left out because their image was missing.
struct PlfEntryReport {
    QStringList kept;
    QStringList missing;
};

// Reading a .plf takes two steps. The first only parses: the bytes become a record (expected
// empty) holding the file's settings and its entries under the names the file gives them.
// False when the bytes are not in the format or hold a value the program refuses. No file is
// touched and no message shown.
bool ParsePresentationFile(const QByteArray& bytes, Presentation& record);

// The second imports: every entry of record whose image is a regular file in folder (the .plf's
// own; see StoredImageFolder) is copied into workingFolder as "PRead_D-001.ext" onward and
// appended to presentation (expected empty), which also takes the record's settings. Entries
// whose image is missing are left out. All images are read before any working name is taken,
// so no image is replaced before it was read, whichever folder the .plf lies in. False when a
// copy fails; nothing of the failed import is left in the working folder but the images that
// were already in place and appended.
bool ImportPresentationImages(const Presentation& record, const QString& folder, Presentation& presentation,
                              const QString& workingFolder, const Messenger& messages, PlfEntryReport* report = nullptr);

// Which of record's first entries (all when firstEntries is negative) have their image in folder
// (as the import finds them), without copying any.
PlfEntryReport FindStoredImages(const Presentation& record, const QString& folder, int firstEntries = -1);

// Both steps for the .plf at path. False when the file cannot be opened, is not in the format
// or an image cannot be copied (the caller shows 187); 105 first when the memory for the file
// cannot be had.
bool ReadPresentationFile(const QString& path, Presentation& presentation, const QString& workingFolder,
                          const Messenger& messages, PlfEntryReport* report = nullptr);

// The first step only, for the .plf at path; 105 goes to messages when they are given.
bool ReadPresentationRecord(const QString& path, Presentation& record, const Messenger* messages = nullptr);

// The entry names of a .plf, in file order, without converting any value: the same parser,
// which leaves the values unchecked. False (and names empty) when the bytes or the file at path
// are not laid out as a presentation file.
bool ParseEntryNames(const QByteArray& bytes, QStringList& names);
bool ReadEntryNames(const QString& path, QStringList& names);

// The name an entry may carry: a bare file name, so that no file can point outside its folder.
bool IsBareEntryName(const QString& name);
