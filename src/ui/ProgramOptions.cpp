/*
 * Sorts the command line into files to open, options answered here and options left for Qt.
 * ReadProgramOptions walks the arguments once from left to right, and the first help, version or
 * unknown option ends the walk with an exit status, so nothing after it is looked at. The list
 * itself is not changed: Qt's options are only stepped over and are still there for the
 * application object.
 */
#include "ProgramOptions.h"

#include <QFileInfo>

namespace {

// What QGuiApplication and QApplication take from the command line themselves (with one dash or
// two); those with a value take the next argument.
constexpr const char* QtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "style", "stylesheet", "display", "geometry", "qmljsdebugger",
};
constexpr const char* QtOptionsAlone[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The argument must begin with a dash and have more after it; the caller has already dealt with
// "-" and "--". Both "--platform=xcb" and "-platform" give "platform".
QString OptionName(const QString& argument)
{
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf(u'=');
    return equals < 0 ? name : name.left(equals);
}

// N is deduced from the table passed, so a table can grow with no count to update. The match is
// exact and case-sensitive.
template <std::size_t N>
bool Among(const QString& name, const char* const (&names)[N])
{
    for (const char* known : names)
        if (name == QLatin1String(known))
            return true;
    return false;
}

void PrintUsage(std::FILE* stream, const QString& program)
{
    std::fprintf(stream, "Usage: %s [--help] [--version] [FILE...]\n", qPrintable(program));
}

} // namespace

ProgramOptions ReadProgramOptions(const QStringList& arguments, std::FILE* out, std::FILE* err)
{
    ProgramOptions options;
    const QString program = QFileInfo(arguments.value(0, QStringLiteral("korvantaplex"))).fileName();
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A lone "-" counts as a file, and after "--" so does everything else, even "--help".
        if (optionsEnded || !argument.startsWith(u'-') || argument == u"-") {
            options.files.append(argument);
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }
        if (argument == u"--help" || argument == u"-h") {
            PrintUsage(out, program);
            std::fprintf(out,
                         "\nPrepares presentations for a data projector that plays them from a USB stick\n"
                         "or a memory card. FILE may be a presentation (.plf) to open, slide decks to\n"
                         "convert or images to add, as if dropped on the window.\n\n"
                         "  -h, --help     print this help and exit\n"
                         "  -v, --version  print the version and exit\n"
                         "  --             the arguments after it are files, even when they begin with -\n\n"
                         "The command-line tool for scripts is kvpx(1); see korvantaplex(1).\n");
            options.exitStatus = 0;
            return options;
        }
        if (argument == u"--version" || argument == u"-v") {
            std::fprintf(out, "%s %s\n", qPrintable(program), KV_VERSION_STRING);
            options.exitStatus = 0;
            return options;
        }
        const QString name = OptionName(argument);
        if (Among(name, QtOptionsAlone))
            continue;
        // "-style fusion a.plf" steps over two arguments and leaves a.plf as the file;
        // "-style=fusion" carries its value and steps over one. When the value is missing at the
        // end, i passes the size and the loop ends.
        if (Among(name, QtOptionsWithValue)) {
            if (!argument.contains(u'='))
                ++i;
            continue;
        }
        std::fprintf(err, "%s: unknown option %s\n", qPrintable(program), qPrintable(argument));
        PrintUsage(err, program);
        options.exitStatus = 2;
        return options;
    }
    // exitStatus is still empty here, which tells the caller to go on with start-up.
    return options;
}
