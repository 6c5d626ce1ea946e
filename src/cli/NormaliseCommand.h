#pragma once

#include "CliCommand.h"

// kvpx normalise: brings image files to what the projector plays, as adding them to a
// presentation does, and writes each as "<base name>.jpg" into a folder.
class NormaliseCommand final : public CliCommand {
public:
    QString Name() const override;
    QString Summary() const override;
    QString Usage() const override;
    int Run(const QStringList& args, QTextStream& out, QTextStream& err) override;
};
