#pragma once

#include "CliCommand.h"

class Session;

// kvpx convert [--quality high|standard] [--json] -o DIR DECK: turns a slide deck into slide
// images and a presentation file in DIR, as the convert command does in the working folder.
class ConvertCommand final : public CliCommand {
public:
    // The session gives the user's settings (and, for convert, the office engine).
    explicit ConvertCommand(const Session& session);

protected:
    int Run(const QCommandLineParser& parser, QTextStream& out, QTextStream& err) override;

private:
    const Session& m_session;
};
