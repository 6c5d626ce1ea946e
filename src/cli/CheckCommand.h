#pragma once

#include "CliCommand.h"

// kvpx check [--json] PATH: checks a stored presentation as the projector will read it, and
// lists every problem found.
class CheckCommand final : public CliCommand {
public:
    CheckCommand();

protected:
    int Run(const QCommandLineParser& parser, QTextStream& out, QTextStream& err) override;
};
