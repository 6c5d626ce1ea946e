#pragma once

#include "app/Job.h"

#include <QList>
#include <QString>
#include <QStringList>

class OfficeEngine;
struct AppSettings;

#include "imaging/ImageLimits.h"

// The values a conversion works with: the JPEG qualities of the embedded thumbnail and of the
// slide image, and the file size from which a slide image is refused.
struct ConversionSettings {
    int thumbnailQuality = 75;
    int slideQuality = 92;
    qint64 maxImageFileSize = MaxImageFileSize;
    bool leaveOutHidden = false;   // hidden slides are converted unless the user leaves them out
};

// High quality (CONV_DEFAULT_FORMAT 1): thumbnail 100 and QUALITY_H; otherwise 75 and QUALITY_M.
// Hidden slides are left out when SKIP_HIDDEN_SLIDES is 1.
ConversionSettings ConversionSettingsFor(const AppSettings& settings);

// What a conversion did, for callers that report it (the command-line tool).
struct ConversionResult {
    int slideCount = 0;        // slides in the deck (those shown, when hidden ones are left out)
    int hiddenSlides = 0;      // hidden slides converted, or left out, as far as that is known
    bool hiddenLeftOut = false;
    QList<int> skipped;        // slide numbers that were reached but not added
    bool cancelled = false;    // the user stopped it
    bool noSlides = false;     // the deck holds no slide: nothing was converted, and the user was told
    // The conversion failed for the deck's own sake (a password, damaged, not a presentation, too
    // large, the office stalling or crashing on it), not for the program's: the user may choose
    // another deck. Set only when the worker returns false.
    bool deckRefused = false;
    QStringList slides;        // the image files made in the folder, in slide order
};

// Converts the deck into folder: "PPTConvD-001.jpg" onward, one per slide, each with our Exif
// header and thumbnail, listed in result.slides in slide order. Reports the slide count once
// and a step after each slide; stops after the current slide once cancelling is requested.
// A deck without slides is said so (1200, naming the file) and converts nothing: noSlides; so is
// a deck whose slides are all hidden when hidden slides are left out (1184). After a conversion
// that was not cancelled, a deck with hidden slides is told how many were converted (1180, 1181)
// or left out (1182, 1183); a deck without any is told nothing.
// Returns false, after its message, only when the deck could not be opened at all (103, 117,
// 188, 1000, 1121 to 1124); every other ending keeps the slides done so far and returns true.
// Every message goes to report.messages.
bool ConversionWorker(const QString& sourcePath, const QString& folder, OfficeEngine& engine,
                      const ConversionSettings& settings, const JobReport& report,
                      const WorkerStatusFlag& status, ConversionResult& result);
