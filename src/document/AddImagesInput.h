#pragma once

#include <QStringList>

// What the add-images job reads; the command (or the drop handler) fills it before the job
// starts, and only the job's own removals change it while the job runs.
struct AddImagesInput {
    QStringList DroppedFiles;   // full paths in processing order
    int InsertPosition = -1;    // the image next to which the new ones go; -1 appends them
    bool CtrlNotHeld = true;    // true: after InsertPosition; false: before it
    bool NewPresentation = false;   // the window was empty when the command started
};
