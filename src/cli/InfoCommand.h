#pragma once

#include "CliCommand.h"

// kvpx info FILE.plf [--json]: reads a presentation file as opening does and shows its settings
// and images, without touching the program's own working folder.
class InfoCommand final : public CliCommand {
public:
    QString Name() const override;
    QString Summary() const override;
    QString Usage() const override;
    int Run(const QStringList& args, QTextStream& out, QTextStream& err) override;
};
