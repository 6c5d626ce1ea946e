#include "Cli.h"
#include "app/LanguageResources.h"
#include "app/MemoryReuse.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    // QImage needs no display; a core application keeps kvpx usable on a server without one.
    KeepFreedMemoryForReuse();
    QCoreApplication app(argc, argv);
    // Messages speak the language pack's words when one sits beside the program.
    LoadLanguageLibrary();
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int status = RunCli(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return status;
}
