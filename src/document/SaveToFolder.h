#pragma once

#include "document/SaveWorker.h"

#include <functional>

// Whatever runs a job: the progress dialog on its worker thread, or a direct call where no
// window is. It returns once the job has ended.
using JobRunner = std::function<void(const JobFunction&)>;

// The working folder's subfolder "WORK" that holds the presentation while a save runs.
QString WorkFolderPath(const QString& workingFolder);

// Stores the presentation as base.plf with base-001.ext onward, base being the presentation's
// folder and its name joined by "/", and tidies the working folder on the way: afterwards it
// holds the working .plf and the presentation's images only.
//
// The images and the working .plf are moved into the working folder's WORK while everything
// else there is deleted, and runJob runs SaveWorker, which brings them back and then writes the
// destination. Nothing at the destination is touched until every image is back.
//
// Fatal when the working .plf cannot be written (its message shown) or an image cannot be
// brought back; FailureIntact, with the presentation's files as they were, when an image cannot
// be moved aside (166, 185 or 171) or the destination cannot be written as SaveWorker says.
// Messages go to messages, after the job has ended. An empty runJob runs the job directly. replacing
// tells which presentations of the folder the new one replaces.
SaveResult SaveToFolder(const Presentation& presentation, const QString& workingFolder, const QString& base,
                        const Messenger& messages, const JobRunner& runJob = JobRunner(),
                        Replacing replacing = Replacing::SameName);
