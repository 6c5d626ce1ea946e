#pragma once

#include <QString>

class Presentation;

// How a stored presentation named N lies in its folder: N.plf and the images N-001.ext,
// N-002.ext, ... in the order of the show.

// A name from its last "." on; the whole name when it has none. Not ExtensionOfPath on purpose:
// a working file without a dot keeps its whole name after the number ("photo" is stored as
// N-003photo), as presentations already stored on sticks are named.
QString ExtensionPart(const QString& fileName);

// prefix + number with at least three digits + the extension part of fileName:
// ("Talk-", 1000, "x.jpg") gives "Talk-1000.jpg".
QString NumberedName(const QString& prefix, int number, const QString& fileName);

// Whether a stored image's name is the one NumberedName gives its position for some working file:
// "Talk-003.jpg", and for a working file without a dot "Talk-003photo".
bool IsNumberedName(const QString& prefix, int number, const QString& storedName);

// The record written into the stored N.plf: the same settings, and for each image its stored
// name N-<position>.ext with the same two attribute bytes.
Presentation StoredRecord(const Presentation& presentation, const QString& name);
