/*
 * Picks the subcommand named by the first word and runs it, answering general help and the version
 * itself. One entry point builds a session from the user's settings and the language pack, then
 * calls the other, which works on any session. Commands are built from that session, and the check
 * command keeps a reference to it, so it must outlive them. While a command runs, the session's
 * messages are redirected to the error stream, and they are put back afterwards.
 */
#include "Cli.h"

#include "CliTexts.h"
#include "app/MessageNumbers.h"
#include "CheckCommand.h"
#include "CliCommand.h"
#include "ConvertCommand.h"
#include "InfoCommand.h"
#include "MakeCommand.h"
#include "NormaliseCommand.h"
#include "StreamMessageSink.h"
#include "app/Messages.h"
#include "session/Session.h"
#include "app/SettingsFile.h"

#include <memory>
#include <vector>

namespace {

std::vector<std::unique_ptr<CliCommand>> MakeCommands(const Session& session)
{
    std::vector<std::unique_ptr<CliCommand>> commands;
    // Subcommands are listed here in the order "kvpx --help" shows them.
    commands.push_back(std::make_unique<CheckCommand>(session));
    commands.push_back(std::make_unique<ConvertCommand>(session));
    commands.push_back(std::make_unique<InfoCommand>(session));
    commands.push_back(std::make_unique<MakeCommand>(session));
    commands.push_back(std::make_unique<NormaliseCommand>(session));
    return commands;
}

void PrintHelp(const std::vector<std::unique_ptr<CliCommand>>& commands, QTextStream& out)
{
    out << "Usage: kvpx COMMAND [OPTIONS] ...\n"
           "Prepares presentations for a data projector that plays them from a USB stick or memory card.\n\n"
           "Commands:\n";
    // Names are padded to 12 columns, so "check" is followed by seven spaces. A name of 12 or more
    // letters would run straight into its summary.
    for (const auto& command : commands)
        out << "  " << command->Name().leftJustified(12) << command->Summary() << '\n';
    out << "\nOptions:\n"
           "  -h, --help  show this text (\"kvpx COMMAND --help\" or \"kvpx help COMMAND\" for a command's own)\n"
           "  --version   show the version\n\n"
           "Exit status: 0 success, 1 the input was refused, 2 usage error, 3 done with some inputs left out\n"
           "(kvpx make).\n";
}

// The session's messages go to sink while a command runs, under the caption kvpx's lines carry.
class ScopedMessages {
public:
    // The old messenger is kept as a copy, because SetMessages replaces the session's own and the
    // destructor needs the earlier one.
    ScopedMessages(Session& session, MessageSink& sink) : m_session(session), m_before(session.Messages())
    {
        const QString caption = m_before.Caption().isEmpty() ? QStringLiteral("kvpx") : m_before.Caption();
        m_session.SetMessages(Messenger(sink, caption));
    }
    ~ScopedMessages() { m_session.SetMessages(m_before); }
    ScopedMessages(const ScopedMessages&) = delete;
    ScopedMessages& operator=(const ScopedMessages&) = delete;

private:
    Session& m_session;
    const Messenger m_before;
};

} // namespace

int RunCli(const QStringList& words, QTextStream& out, QTextStream& err, std::unique_ptr<LanguagePack> pack)
{
    // kvpx reads the user's settings but never creates or writes anything of them.
    Session session;
    ReadSettings(session.Settings());
    // The session takes over the pack, so pack must not be used after this line.
    session.UseLanguagePack(std::move(pack));
    return RunCli(session, words, out, err);
}

int RunCli(Session& session, const QStringList& words, QTextStream& out, QTextStream& err)
{
    const auto commands = MakeCommands(session);
    // "kvpx help COMMAND" is "kvpx COMMAND --help".
    const QStringList args = words.size() == 2 && words.first() == QLatin1String("help")
        ? QStringList{words.at(1), QStringLiteral("--help")}
        : words;
    // Tested before args.first(), which needs a non-empty list. Help that nobody asked for goes to
    // err with a usage status, while requested help goes to out with 0.
    if (args.isEmpty()) {
        PrintHelp(commands, err);
        return ExitUsage;
    }
    const QString& first = args.first();
    // A bare "help" arrives here, and so does "help" with two or more words after it. With exactly
    // one word it was rewritten above.
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("help")) {
        PrintHelp(commands, out);
        return ExitOk;
    }
    if (first == QLatin1String("--version")) {
        out << "kvpx " << KV_VERSION_STRING << '\n';
        return ExitOk;
    }
    for (const auto& command : commands) {
        if (command->Name() != first)
            continue;
        // The sink is declared before scoped and so destroyed after it: the session has its old
        // messenger back before the sink goes away.
        StreamMessageSink sink(err);
        const ScopedMessages scoped(session, sink);
        const int status = command->Execute(args.mid(1), out, err);
        out.flush();
        err.flush();
        return status;
    }
    // An option such as "--json" in first place also ends here, since options belong after the
    // command's name.
    err << "kvpx: " << CliText(session.Texts(), Msg::KvpxUnknownCommand, {first}) << '\n' << CliText(session.Texts(), Msg::KvpxSeeHelp) << '\n';
    return ExitUsage;
}
