#pragma once

#include "app/LanguagePack.h"

#include <QStringList>
#include <QTextStream>

#include <memory>

class Session;

// Runs kvpx with its arguments (without the program name) and returns the exit status.
// Messages that the core shows while it runs are printed to err as "caption: text".
// The commands read the session's settings and make its office engine; without one, the run
// builds its own from the user's settings file, speaking the pack given (none: the program's own texts).
int RunCli(const QStringList& args, QTextStream& out, QTextStream& err, std::unique_ptr<LanguagePack> pack = nullptr);
int RunCli(Session& session, const QStringList& args, QTextStream& out, QTextStream& err);
