#pragma once

#include <QString>

class TextTable;

// The rules a presentation's name must pass before it is saved under it. The name becomes a
// folder, a .plf file and the stem of every image on a FAT medium, so it must be a plain FAT
// file name.

// A typed name with a trailing ".plf" (in any case) removed; other extensions stay.
QString WithoutPlfExtension(const QString& name);

// Names that FAT would alter or refuse, or that would leave their folder: FAT-forbidden
// characters (control characters and \ / : * ? " < > |), ".", "..", a name ending in a dot or
// a space, and the device names (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension).
bool UnusableFileName(const QString& name);
// The message that says why a name is unusable: 1201 a device name, 1202 a trailing dot or
// space, 192 for the rest (a forbidden character, "." or ".."); 0 for a usable name.
int UnusableNameMessage(const QString& name);

// The characters of name a file name cannot hold, each once, in the order they come.
QString UnusableCharacters(const QString& name);

struct SaveNameCheck {
    QString name;      // the name as accepted (without ".plf")
    int message = 0;   // 0 accepted; 228 too long; else why it is unusable (UnusableNameMessage, or 192)
    QString detail;    // the message's second line: which characters cannot be used, or empty
};

// Checks a typed name: at most 60 characters; not an UnusableFileName; and a file of that name
// can be made in workingFolder where none of that name exists yet. Shows nothing.
SaveNameCheck CheckSaveName(const QString& typed, const QString& workingFolder, const TextTable& texts);
