#pragma once

#include "AppSettings.h"
#include "TextPaths.h"

#include <QString>
#include <QStringView>

// The per-user settings file, read once at start and written once at exit.

inline constexpr char SettingsSection[] = "KVPX INIT DATA";

// Longest folder path a setting may hold; a longer value (or a longer path to the settings file)
// is refused, never cut to a different folder.
inline constexpr int MaxPathLength = 4096;

// Largest window side kept in the settings, in pixels.
inline constexpr int MaxWindowSide = 16384;

// $XDG_CONFIG_HOME (else ~/.config) + "/TAVRO/Korvantaplex_trial/KVPX.INI"; empty when that path
// would be longer than MaxPathLength, and the settings then live only for the run.
QString SettingsFilePath();

// Reads and corrects every field: missing keys take their defaults, bad values are corrected,
// the two folders are checked and "Korvantaplex_Files" in the documents folder is created when
// needed. The contents of the file never make it fail.
bool LoadSettings(AppSettings& settings);

// The same reading and correcting without making anything: no folder is created and the file is
// only read, for a tool that uses the user's settings but must leave them as they are.
void ReadSettings(AppSettings& settings);

// Writes all eight keys, in order, then whether hidden slides are left out, and then the window's
// size once a window has had one.
// Failures are ignored: there is no one left to tell.
void SaveSettings(const AppSettings& settings);

// Stores the conversion quality chosen in the options: 1 or 2, anything else becomes 2.
void SetConversionFormat(AppSettings& settings, int value);

