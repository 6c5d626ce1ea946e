#pragma once

#include <QString>

// The language pack: "LangRC_trial.rcc" beside the program, a binary resource file whose texts,
// images and version sit under ":/kvlang". When it is loaded, every later lookup of a text or an
// image comes from it alone: a resource the pack lacks is missing, not taken from the program.

inline constexpr char LanguagePackName[] = "LangRC_trial.rcc";

// Loads the pack from the program's folder. A missing or unreadable pack is not an error: the
// program's own resources are used and nothing is shown.
void LoadLanguageLibrary();

// The same with the folder given. Returns whether a pack was loaded.
bool LoadLanguageLibraryFrom(const QString& folder);

// Forgets the pack and goes back to the program's own resources.
void UnloadLanguageLibrary();

// The loaded pack's full path, or empty when none was loaded.
QString LanguageLibraryPath();

// The pack's version as four numbers "a.b.c.d" (from its version.txt), or empty when no pack is
// loaded or it carries no readable version.
QString LanguageLibraryVersion();

// The program's own version as four numbers.
QString ProgramVersion();

// A resource under the current root: the pack when loaded, otherwise the program's own.
QString ResourcePath(const QString& relative);

// A resource that always comes from the program (the accelerators and the toolbar images).
QString ProgramResourcePath(const QString& relative);
