#pragma once

#include "CliCommand.h"

class Messenger;
class QJsonArray;
class Session;

// kvpx make [--interval S] [--repeat on|off] [--effect NAME] [--quality high|standard]
// [--replace] [--json] --name N -o C INPUT...: makes the stored presentation C/N/N.plf with
// C/N/N-001.jpg ... from slide decks and images, storing it exactly as the desktop program's
// save as does.
class MakeCommand final : public CliCommand {
public:
    // The session gives the user's settings and the office engine.
    explicit MakeCommand(const Session& session);

protected:
    int Run(const QCommandLineParser& parser, QTextStream& out, QTextStream& err) override;

private:
    // The run itself; skipped receives the inputs passed over, once they are known.
    // Its messages go to messages.
    int Make(const QCommandLineParser& parser, QTextStream& out, QTextStream& err, QJsonArray* skipped,
             const Messenger& messages);

    const Session& m_session;
};
