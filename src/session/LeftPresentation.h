#pragma once

#include "session/OpenPresentation.h"

#include <QString>

class Session;

// The presentation a copy of the program left in its working folder when it ended without
// removing it (killed, or a crash during a save): offered back to the user, as an editor offers
// unsaved work after a crash.

// The working .plf left in folder, newest first, after the files a save had moved into its
// WORK are put back beside it (none is replaced); empty when there is none.
QString LeftPresentationFile(const QString& folder);

// Opens the presentation left in folder as a new, unsaved presentation of session, whose
// presentation has been discarded: its images are copied into the session's working folder and
// its working copy written there under the name it had. Unreadable (no message) when no image
// of it is left; Fatal when the working copy cannot be written (its message shown). The left
// folder itself is not changed beyond putting WORK's files back.
OpenResult ReopenLeftPresentation(Session& session, const QString& folder);
