#pragma once

#include <QStringList>

class MainDialog;
class Session;

// At start, each presentation a copy of the program left behind when it ended without removing
// its working folder (folders as CreateWorkingFolder lists them) is offered back (1161): Yes
// opens it in the window as an unsaved presentation, No deletes it. Either way the folder goes.
// Only an empty window takes one: once a presentation is open, the rest wait for the next start.
void OfferLeftPresentations(Session& session, MainDialog& window, const QStringList& folders);
