#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// Exit statuses of kvpx.
enum CliExit : int { ExitOk = 0, ExitRefused = 1, ExitUsage = 2 };

// One kvpx subcommand. Output goes through the given streams so that tests run it in-process.
class CliCommand {
public:
    virtual ~CliCommand() = default;
    virtual QString Name() const = 0;
    virtual QString Summary() const = 0;   // one line for "kvpx --help"
    virtual QString Usage() const = 0;     // the full usage text of "kvpx NAME --help"
    // args are the words after the subcommand's name.
    virtual int Run(const QStringList& args, QTextStream& out, QTextStream& err) = 0;
};
