#pragma once

#include "app/Job.h"
#include "imaging/ImageLimits.h"

#include <QString>

struct AddImagesInput;
class Presentation;

// What an add-images run works with besides its input.
struct AddImagesSettings {
    QString workingFolder;
    int quality = 92;                              // QUALITY_L
    qint64 maxImageFileSize = MaxImageFileSize;    // a finished file this large is refused
    int threads = 0;                               // 0: one per core
};

// What a run did, for callers that report it.
struct AddImagesResult {
    int added = 0;            // images put into the presentation
    bool cancelled = false;   // the user stopped it
};

// Normalises input.DroppedFiles on every core and puts the finished images into presentation
// in input order, next to input.InsertPosition (after it, or before it when CtrlNotHeld is
// false; at the end when it is -1), as "C43<hex>.jpg" files of settings.workingFolder.
//
// A file the normaliser drops, a finished file that cannot be opened (1260 naming it, in
// place of 169, with the reason where it is known) and one of
// settings.maxImageFileSize bytes or more (183 with the file's name) are passed over: their
// path leaves input.DroppedFiles and no working file of theirs stays. The first image added
// takes the undo snapshot, so one undo takes the whole run back; into a new presentation
// (NewPresentation with no position) they go without any undo. Messages are shown in input
// order. Reports the file count once and a step after each file; a cancel request stops the
// run after the current file and keeps what was added (a success).
//
// Returns false, after the message, when the working folder failed (vanished, full, an image
// could not be written): the presentation is then as it was before the run, undo included,
// and the working files of the run are deleted.
bool AddImagesWorker(AddImagesInput& input, Presentation& presentation, const AddImagesSettings& settings,
                     const JobReport& report, const WorkerStatusFlag& status, AddImagesResult* result = nullptr);
