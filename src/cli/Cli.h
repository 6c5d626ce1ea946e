#pragma once

#include <QStringList>
#include <QTextStream>

// Runs kvpx with its arguments (without the program name) and returns the exit status.
// Messages that the core shows while it runs are printed to err as "caption: text".
int RunCli(const QStringList& args, QTextStream& out, QTextStream& err);
