#pragma once

#include "app/JobMessage.h"

#include <QList>
#include <QString>

// Checks a stored presentation as the projector will read it from the medium, before the
// medium leaves the desk.

// One thing wrong: the file it concerns (the bare name of a file in the presentation's folder,
// or the path that was given) and the message that says what (1104 to 1117, with its values).
struct StoredProblem {
    QString file;
    JobMessage problem;
};

struct StoredCheck {
    int images = 0;                  // the entries the presentation files list
    QList<StoredProblem> problems;   // each .plf's own first, then its entries in order
};

// path is a .plf file or a folder holding one (every .plf directly in it is checked). Each .plf
// must be in the format exactly as the program writes it, list at most 500 images, and name
// them N-001.ext, N-002.ext, ... after itself, each a name FAT takes as it is; every image must
// be beside it and pass CheckStoredImage. Reads only; shows nothing.
StoredCheck CheckStoredPresentation(const QString& path);
