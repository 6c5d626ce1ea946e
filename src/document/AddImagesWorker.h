#pragma once

#include "app/Job.h"
#include "imaging/ImageLimits.h"

#include <QString>
#include <QStringList>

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
    int added = 0;            // images made
    bool cancelled = false;   // the user stopped it
    QStringList names;        // the images made, as names in the working folder, in input order
};

// Normalises input.DroppedFiles on every core into "C43<hex>.jpg" files of settings.workingFolder
// and lists them in result.names in input order; the caller puts them into its presentation
// (PlaceAddedImages) on its own thread, so the run never touches the presentation.
//
// A file the normaliser drops, a finished file that cannot be opened (1260 naming it, in
// place of 169, with the reason where it is known) and one of
// settings.maxImageFileSize bytes or more (183 with the file's name) are passed over: their
// path leaves input.DroppedFiles and no working file of theirs stays. Messages go to
// report.messages, in input order. Reports the file count once, the names made so far after
// each image (ready) and a step after each file; a cancel request stops the run after the
// current file and keeps what was made (a success).
//
// Returns false, after the message, when the working folder failed (vanished, full, an image
// could not be written): the working files of the run are then deleted and none is listed.
bool AddImagesWorker(AddImagesInput& input, const AddImagesSettings& settings, const JobReport& report,
                     const WorkerStatusFlag& status, AddImagesResult* result = nullptr);

// Puts the images of a run into presentation next to input.InsertPosition (after it, or before
// it when CtrlNotHeld is false; at the end when it is -1), in order. The first takes the undo
// snapshot, so one undo takes the whole run back; into a new presentation (NewPresentation with
// no position) they go without any undo. False when the position lies outside the presentation.
bool PlaceAddedImages(Presentation& presentation, const AddImagesInput& input, const QStringList& names);
