#pragma once

#include "app/Job.h"
#include "conversion/ConversionWorker.h"
#include "conversion/OfficeEngineFactory.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Presentation;

// What a presentation made from a list of files works with.
struct MakeSettings {
    QString workingFolder;             // private to the run; the images are made here
    ConversionSettings conversion;     // for the decks
    int imageQuality = 92;             // for the images (QUALITY_L)
    OfficeEngineMaker officeEngine;    // the office for the decks; empty: this machine's
    int threads = 0;                   // images normalised at once; 0: one per core
};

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

// Builds presentation (without images; its settings stay) from inputs in the order given, as the desktop program
// builds it by converting a deck and adding images: a slide deck (.ppt, .pptx, .odp, .pdf)
// contributes its slides as the conversion makes them, an image its normalised JPEG as adding
// it does; a run of images next to each other is normalised on every core at once. Anything
// else, a deck that cannot be converted, an image that is dropped (169, 183) and a deck's
// skipped slides are passed over with their messages and counted in shortInputs.
//
// Failed, after its message, when the images would be more than 500 (177), none is left (1102)
// or the working folder failed; Cancelled when status asks for it. Reads status between items.
MakeResult MakePresentation(const QStringList& inputs, const MakeSettings& settings, Presentation& presentation,
                            const MakeProgress& progress, const WorkerStatusFlag& status);
