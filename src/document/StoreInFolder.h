#pragma once

#include "app/Job.h"
#include "document/SaveWork.h"

class Presentation;

// The part of a save that writes the destination, from the working files in work.workingFolder:
// 1. locks work.folder against other stores, waiting a while for one under way (else 1160), and
//    deletes the temporary files an interrupted store of the name left there;
// 2. weighs what the new files need against the medium's room: where they fit beside the
//    presentation they replace, it stays until the new one is complete; where they fit only once
//    it is gone, it is deleted first; where they never fit, nothing is touched (185);
// 3. writes the images and then the .plf under temporary names beside their own, gives the
//    images work.fileTime, flushes the medium and reads every file back from it (a difference:
//    171);
// 4. deletes the replaced presentation, renames the images to their names and the .plf last,
//    and flushes the medium again.
// Whatever way it fails, what it wrote is deleted again, so the folder never holds a .plf that
// names missing images: a store cut off at any moment leaves the old presentation, no
// presentation, or the whole new one. Failures are FailureIntact with message 166, 185, 171 or
// 1160. Reports twice the image count as its total and a step per image written and read back.
bool StoreInFolder(const Presentation& presentation, const SaveWork& work, SaveWorkerOutcome& outcome,
                   const JobReport& report);
