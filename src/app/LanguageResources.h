#pragma once

#include <QString>

// Where the language packs sit and what always comes from the program itself (see LanguagePack).

inline constexpr char LanguagePackName[] = "LangRC_trial.rcc";

// The English pack sits in this folder beside the program, under the same file name.
inline constexpr char EnglishPackFolder[] = "en";

// The program's own version as four numbers.
QString ProgramVersion();

// A resource that always comes from the program (the accelerators and the toolbar images).
QString ProgramResourcePath(const QString& relative);
