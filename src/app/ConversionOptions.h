#pragma once

struct AppSettings;

// What the options dialog offers: the next conversion's quality and whether it leaves a deck's
// hidden slides out.
struct ConversionOptions {
    bool highQuality = false;
    bool leaveOutHidden = false;
};

// The options the settings hold now.
ConversionOptions ConversionOptionsOf(const AppSettings& settings);
// Keeps the chosen options in the settings, which go to the settings file at exit; nothing else
// in them changes.
void ApplyConversionOptions(AppSettings& settings, const ConversionOptions& options);
