#pragma once

#include <QStringList>

#include <cstdio>
#include <optional>

// The desktop program's own command line, read before the application object exists: --help and
// --version answer without a display (creating the application needs one), and an option the
// program does not know is refused instead of being taken for a file to open.
struct ProgramOptions {
    // Set when the program ends here with this status (help, version, a refused option).
    std::optional<int> exitStatus;
    // The files to open, as given (without the program's name); "--" ends the options, so a file
    // named "-x" can follow it.
    QStringList files;
};

// arguments as the program got them (the program's name first); out and err take what is printed.
ProgramOptions ReadProgramOptions(const QStringList& arguments, std::FILE* out, std::FILE* err);
