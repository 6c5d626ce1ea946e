#pragma once

#include "app/Job.h"

#include <QList>
#include <QString>

class OfficeEngine;
class Presentation;
struct AppSettings;

// The JPEG qualities of a conversion: the embedded thumbnail and the slide image.
struct ConversionQualities {
    int thumbnail = 75;
    int slide = 92;
};

// High quality (CONV_DEFAULT_FORMAT 1): thumbnail 100 and QUALITY_H; otherwise 75 and QUALITY_M.
ConversionQualities QualitiesFor(const AppSettings& settings);

// What a conversion did, for callers that report it (the command-line tool).
struct ConversionResult {
    int slideCount = 0;        // slides in the deck
    QList<int> skipped;        // slide numbers that were reached but not added
    bool cancelled = false;    // the user stopped it
};

// Converts the deck into folder: "PPTConvD-001.jpg" onward, one per slide, each with our Exif
// header and thumbnail, appended to presentation in slide order. Reports the slide count once
// and a step after each slide; stops after the current slide once cancelling is requested.
// Returns false, after its message, only when the deck could not be opened at all (103, 117,
// 188); every other ending keeps the slides done so far and returns true.
bool ConversionWorker(const QString& sourcePath, const QString& folder, OfficeEngine& engine,
                      Presentation& presentation, const ConversionQualities& qualities,
                      const JobReport& report, const WorkerStatusFlag& status,
                      ConversionResult* result = nullptr);
