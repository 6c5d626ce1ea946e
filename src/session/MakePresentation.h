#pragma once

#include "app/Job.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Session;

// How the run tells where it is. begins(i) comes before the first message about inputs[i];
// report covers one deck (total: its slides) or one run of images next to each other (total:
// their number) at a time.
struct MakeProgress {
    std::function<void(int input)> begins;
    JobReport report;
};

struct MakeResult {
    enum class End { Made, Failed, Cancelled };
    End end = End::Failed;
    QList<int> shortInputs;   // inputs that gave less than all of themselves, in order
    int hiddenSlides = 0;     // the decks' hidden slides converted, or left out as the settings ask
};

// Builds the presentation of session (without images; its settings stay) from inputs in the
// order given, with the desktop program's own use cases (PresentationController): a slide deck
// (.ppt, .pptx, .odp, .pdf) is converted into a new presentation in a folder of its own, whose
// slides then join this one; a run of images next to each other is added as the add-images
// command adds it, normalised on every core at once. The session's working folder (private to
// the run), settings and office engine are used. Anything
// else, a deck that cannot be converted, an image that is dropped (169, 183) and a deck's
// skipped slides are passed over with their messages and counted in shortInputs.
//
// Failed, after its message, when the images would be more than 500 (177), none is left (1102)
// or the working folder failed; Cancelled when status asks for it. Reads status between items.
MakeResult MakePresentation(const QStringList& inputs, Session& session, const MakeProgress& progress,
                            const WorkerStatusFlag& status);
