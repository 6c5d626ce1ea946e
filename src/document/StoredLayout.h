#pragma once

#include <QString>

class Presentation;

// How a stored presentation named N lies in its folder: N.plf and the images N-001.ext,
// N-002.ext, ... in the order of the show.

// A name from its last "." on; the whole name when it has none.
QString ExtensionPart(const QString& fileName);

// prefix + number with at least three digits + the extension part of fileName:
// ("Talk-", 1000, "x.jpg") gives "Talk-1000.jpg".
QString NumberedName(const QString& prefix, int number, const QString& fileName);

// The record written into the stored N.plf: the same settings, and for each image its stored
// name N-<position>.ext with the same two attribute bytes.
Presentation StoredRecord(const Presentation& presentation, const QString& name);
