#include "Cli.h"
#include "app/LanguagePack.h"
#include "app/MemoryReuse.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    // QImage needs no display; a core application keeps kvpx usable on a server without one.
    KeepFreedMemoryForReuse();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Messages speak the language pack's words when one sits beside the program.
    const int status = RunCli(app.arguments().mid(1), out, err,
                              LanguagePack::ChooseFor(QCoreApplication::applicationDirPath(), QLocale::system()));
    out.flush();
    err.flush();
    return status;
}
