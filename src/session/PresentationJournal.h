#pragma once

#include "session/AppState.h"

#include <QDateTime>
#include <QString>

class Presentation;
class Session;

// The presentation being edited is kept in its working folder as it is shown, so that nothing
// the user did is lost when the program dies: the working .plf ("<name>.plf") and a note in the
// folder's JOURNAL (its name, where it is stored, what a save was storing, the state and when it
// last changed). Both are written beside themselves and renamed over the old ones after every
// change; neither is flushed to the disk, which only a power cut would need (measured in
// bench/JournalBench.cpp). A save's emptying of the working folder leaves the JOURNAL alone.
struct JournalNote {
    QString name;         // the working .plf's base name
    QString storedPath;   // the .plf it was opened from or stored as last; empty when never stored
    QString storing;      // the .plf a save was storing when the note was written; else empty
    AppState state = AppState::Unsaved;   // Saved, Unsaved or Modified
    QDateTime changed;    // when the presentation last changed (UTC)
    QDateTime written;    // when the note itself was written (its file's time)
};

// workingFolder/JOURNAL
QString JournalFolder(const QString& workingFolder);

// Writes the session's presentation and its note; storing names the .plf a save is about to
// store, and state (when not Starting) is noted in place of the session's (a job in progress
// notes the state its presentation will have). False when either could not be written:
// nothing is shown, since the edit itself stands and a failing working folder is told by the
// next job or save.
bool RecordJournal(Session& session, const QString& storing = QString(), AppState state = AppState::Starting);

// The same for the session's presentation as it will be once a job in progress ends (the
// images added so far), noting state.
bool RecordJournalShowing(Session& session, const Presentation& shown, AppState state);

// The same for a presentation that is not the session's yet (the slides of a conversion in
// progress), under the working name name.
bool RecordJournalOf(Session& session, const Presentation& shown, AppState state, const QString& name);

// The presentation is gone or was handed back: the note and the working .plf it named go.
void ForgetJournal(Session& session);

// The note left in a working folder; false when there is none (or it is not one).
bool ReadJournalNote(const QString& workingFolder, JournalNote* note);
