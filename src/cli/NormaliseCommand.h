#pragma once

#include "CliCommand.h"

class Session;

// kvpx normalise: brings image files to what the projector plays, as adding them to a
// presentation does, and writes each as "<base name>.jpg" into a folder.
class NormaliseCommand final : public CliCommand {
public:
    // The session gives the user's settings (and, for convert, the office engine).
    explicit NormaliseCommand(const Session& session);

protected:
    int Run(const QCommandLineParser& parser, QTextStream& out, QTextStream& err) override;

private:
    const Session& m_session;
};
