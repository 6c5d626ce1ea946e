#pragma once

#include "CliCommand.h"

// kvpx info FILE.plf [--json]: reads a presentation file as opening does and shows its settings
// and images, without touching the program's own working folder.
class InfoCommand final : public CliCommand {
public:
    InfoCommand();

protected:
    int Run(const QCommandLineParser& parser, QTextStream& out, QTextStream& err) override;
};
