#pragma once

#include "CliCommand.h"

class Session;

// kvpx info FILE.plf [--json]: reads a presentation file as opening does and shows its settings
// and images, without touching the program's own working folder.
class InfoCommand final : public CliCommand {
public:
    explicit InfoCommand(const Session& session);

protected:
    int Run(const QCommandLineParser& parser, QTextStream& out, QTextStream& err) override;

private:
    const Session& m_session;
};
