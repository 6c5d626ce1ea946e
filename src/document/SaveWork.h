#pragma once

#include <QString>

#include <ctime>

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
    QString detail;    // its second line (how much room, why), or empty
};
