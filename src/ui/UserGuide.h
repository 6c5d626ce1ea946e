#pragma once

#include <QString>

// The user guide, HTML in English and Japanese: guide/<language>/index.html beside the program
// in the build, share/korvantaplex/guide/<language>/index.html when installed (the programs live
// in lib/korvantaplex).

// The guide's language for the language of the texts in use: Japanese for Japanese, else English.
QString UserGuideLanguage(const QString& textLanguage);

// The guide's index.html in that language, looked for from programFolder; empty when it is not
// there.
QString UserGuidePath(const QString& textLanguage, const QString& programFolder);
