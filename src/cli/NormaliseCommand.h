#pragma once

#include "CliCommand.h"

// kvpx normalise: brings image files to what the projector plays, as adding them to a
// presentation does, and writes each as "<base name>.jpg" into a folder.
class NormaliseCommand final : public CliCommand {
public:
    NormaliseCommand();

protected:
    int Run(const QCommandLineParser& parser, QTextStream& out, QTextStream& err) override;
};
