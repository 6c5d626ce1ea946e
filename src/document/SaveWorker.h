#pragma once

#include "app/Job.h"

#include <QString>
#include <QStringList>

#include <ctime>

class Presentation;

// The three ways a save ends.
enum class SaveResult {
    Success,         // the presentation is stored
    FailureIntact,   // the stored copy was not completed; the working folder holds the presentation
    Fatal,           // the working copy of the presentation was not written or is not all there
};

// Which stored presentations a save replaces in its folder.
enum class Replacing {
    SameName,            // folder/name.plf with the images it names
    EveryPresentation,   // every .plf of the folder with its images (save as into a folder that holds one)
};

// What a save's background part works on. While it runs, the working files of the presentation
// and its working .plf lie in workFolder; the rest of the working folder is empty.
struct SaveWork {
    QString workingFolder;
    QString workFolder;
    QString folder;       // where the presentation is stored
    QString name;         // its name: folder/name.plf, folder/name-001.ext, ...
    struct timespec fileTime{};   // the last-write time every stored image gets
    Replacing replacing = Replacing::SameName;
};

struct SaveWorkerOutcome {
    SaveResult result = SaveResult::Fatal;
    int message = 0;   // to be shown once the job has ended; 0 for none
};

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
