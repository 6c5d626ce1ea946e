#pragma once

#include "CliCommand.h"

// kvpx convert [--quality high|standard] [--json] -o DIR DECK: turns a slide deck into slide
// images and a presentation file in DIR, as the convert command does in the working folder.
class ConvertCommand final : public CliCommand {
public:
    QString Name() const override;
    QString Summary() const override;
    QString Usage() const override;
    int Run(const QStringList& args, QTextStream& out, QTextStream& err) override;
};
