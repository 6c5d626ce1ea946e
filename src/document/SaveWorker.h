#pragma once

#include "app/Job.h"
#include "document/SaveWork.h"

#include <QString>
#include <QStringList>

class Presentation;

// The files a save moves into the work folder and back: the working .plf name.plf, then each
// image file of the presentation once.
QStringList SaveWorkingNames(const Presentation& presentation, const QString& name);

// The background part of a save: brings the working .plf and every image back from workFolder
// into the working folder, as they are; one that cannot be brought back ends the save before
// anything at the destination is touched (Fatal, message 166, 185 or 121). Then StoreInFolder
// writes the destination. A save cannot be cancelled half-way, so status is not consulted.
// Shows no message: outcome carries it. Returns true on success.
bool SaveWorker(const Presentation& presentation, const SaveWork& work, SaveWorkerOutcome& outcome,
                const JobReport& report, const WorkerStatusFlag& status);
