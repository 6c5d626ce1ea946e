#pragma once

#include "app/Job.h"

#include <QList>
#include <QString>

class OfficeEngine;
class Presentation;
struct AppSettings;

#include "imaging/ImageLimits.h"

// The values a conversion works with: the JPEG qualities of the embedded thumbnail and of the
// slide image, and the file size from which a slide image is refused.
struct ConversionSettings {
    int thumbnailQuality = 75;
    int slideQuality = 92;
    qint64 maxImageFileSize = MaxImageFileSize;
};

// High quality (CONV_DEFAULT_FORMAT 1): thumbnail 100 and QUALITY_H; otherwise 75 and QUALITY_M.
ConversionSettings ConversionSettingsFor(const AppSettings& settings);

// What a conversion did, for callers that report it (the command-line tool).
struct ConversionResult {
    int slideCount = 0;        // slides in the deck
    QList<int> skipped;        // slide numbers that were reached but not added
    bool cancelled = false;    // the user stopped it
    bool noSlides = false;     // the deck holds no slide: nothing was converted, and the user was told
};

// Converts the deck into folder: "PPTConvD-001.jpg" onward, one per slide, each with our Exif
// header and thumbnail, appended to presentation in slide order. Reports the slide count once
// and a step after each slide; stops after the current slide once cancelling is requested.
// A deck without slides is said so (1200, naming the file) and converts nothing: noSlides.
// Returns false, after its message, only when the deck could not be opened at all (103, 117,
// 188, 1000, 1121 to 1124); every other ending keeps the slides done so far and returns true.
bool ConversionWorker(const QString& sourcePath, const QString& folder, OfficeEngine& engine,
                      Presentation& presentation, const ConversionSettings& settings,
                      const JobReport& report, const WorkerStatusFlag& status,
                      ConversionResult* result = nullptr);
