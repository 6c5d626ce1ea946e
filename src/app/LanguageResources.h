#pragma once

#include <QLocale>
#include <QString>

// The language pack: "LangRC_trial.rcc" beside the program, a binary resource file whose texts,
// images and version sit under ":/kvlang". When it is loaded, every later lookup of a text or an
// image comes from it alone: a resource the pack lacks is missing, not taken from the program.

inline constexpr char LanguagePackName[] = "LangRC_trial.rcc";

// The English pack sits in this folder beside the program, under the same file name.
inline constexpr char EnglishPackFolder[] = "en";

// Loads the pack for the user's language from the program's folder. A missing or unreadable pack
// is not an error: the program's own (Japanese) resources are used and nothing is shown.
void LoadLanguageLibrary();

// The rule behind it, for a given folder and language: a pack beside the program is always taken;
// without one, the English pack in the "en" folder is taken unless the language is Japanese.
// Returns whether a pack was loaded.
bool LoadLanguageLibraryFor(const QString& programFolder, const QLocale& locale);

// The same with the folder given. Returns whether a pack was loaded.
bool LoadLanguageLibraryFrom(const QString& folder);

// Forgets the pack and goes back to the program's own resources.
void UnloadLanguageLibrary();

// The loaded pack's full path, or empty when none was loaded.
QString LanguageLibraryPath();

// The pack's version as four numbers "a.b.c.d" (from its version.txt), or empty when no pack is
// loaded or it carries no readable version.
QString LanguageLibraryVersion();

// The language of the texts in use, as a locale name ("ja", "en"): the program's own are
// Japanese; a pack says its language in its language.txt, and one that does not is taken to be
// in the user's language, for which it was installed.
QString LanguageOfTexts();

// The program's own version as four numbers.
QString ProgramVersion();

// A resource under the current root: the pack when loaded, otherwise the program's own.
QString ResourcePath(const QString& relative);

// A resource that always comes from the program (the accelerators and the toolbar images).
QString ProgramResourcePath(const QString& relative);
