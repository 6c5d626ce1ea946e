#pragma once

#include "CliCommand.h"

// kvpx convert [--quality high|standard] [--json] -o DIR DECK: turns a slide deck into slide
// images and a presentation file in DIR, as the convert command does in the working folder.
class ConvertCommand final : public CliCommand {
public:
    ConvertCommand();

protected:
    int Run(const QCommandLineParser& parser, QTextStream& out, QTextStream& err) override;
};
