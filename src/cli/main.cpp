#include "Cli.h"

#include <QCoreApplication>


int main(int argc, char* argv[])
{
    // QImage needs no display; a core application keeps kvpx usable on a server without one.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int status = RunCli(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return status;
}
