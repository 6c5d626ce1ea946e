#pragma once

#include "CliCommand.h"

class Session;

// kvpx check [--json] PATH: checks a stored presentation as the projector will read it, and
// lists every problem found.
class CheckCommand final : public CliCommand {
public:
    // The problems are said in the session's texts.
    explicit CheckCommand(const Session& session);

protected:
    int Run(const QCommandLineParser& parser, QTextStream& out, QTextStream& err) override;

private:
    const Session& m_session;
};
