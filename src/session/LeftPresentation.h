#pragma once

#include "session/AppState.h"
#include "session/OpenPresentation.h"

#include <QDateTime>
#include <QString>

class Session;

// The presentation a copy of the program left in its working folder when it ended without
// removing it (killed, or a crash during a save): offered back to the user, as an editor offers
// unsaved work after a crash.

// The working .plf left in folder: the one its journal names, else the newest; first the files
// a save had moved into its WORK are put back beside it (none is replaced). Empty when there is
// none.
QString LeftPresentationFile(const QString& folder);

// What the offer tells about a left presentation.
struct LeftPresentationSummary {
    QString plf;              // the working .plf; empty when there is none or it cannot be read
    int images = 0;           // its images whose working file is there
    QDateTime changed;        // when it last changed
    bool alreadyStored = false;   // its stored copy is whole and the same: nothing to bring back
};
LeftPresentationSummary SummariseLeftPresentation(const QString& folder);

// Opens the presentation left in folder as it was shown, in session, whose presentation has been
// discarded: its images are copied into the session's working folder and its working copy
// written there under the name it had. A presentation its journal knows as stored is to be shown
// Modified (shownAs), belonging to its stored .plf; any other Unsaved. Unreadable (no message)
// when no image of it is left; Fatal when the working copy cannot be written (its message shown).
// The left folder itself is not changed beyond putting WORK's files back.
OpenResult ReopenLeftPresentation(Session& session, const QString& folder, AppState* shownAs);
