/*
 * Decides at start-up whether decks can be converted: the engine's version text is parsed,
 * compared with the minimum, and the verdict is kept in the session.
 */
#include "OfficeVersionCheck.h"

#include "conversion/OfficeEngine.h"
#include "app/MessageNumbers.h"
#include "app/Messages.h"
#include "session/Session.h"

#include <QString>

QVersionNumber ParseOfficeVersion(const QString& text)
{
    return QVersionNumber::fromString(text.trimmed());
}

bool QueryOfficeVersion(OfficeEngine& engine, QVersionNumber* version, const Messenger& messages)
{
    *version = QVersionNumber();
    if (!engine.IsInstalled()) {
        messages.Show(Msg::OfficeNotInstalled);
        return false;
    }
    *version = ParseOfficeVersion(engine.VersionText());
    return true;
}

bool CheckOfficeAvailable(Session& session, OfficeEngine& engine)
{
    QVersionNumber version;
    bool available = QueryOfficeVersion(engine, &version, session.Messages());
    // An unreadable version is null and compares below 7, so it is refused just as 6.4 is; 7.4
    // passes.
    if (available && version < MinimumOfficeVersion) {
        session.Messages().Show(Msg::OfficeVersionRefused);
        available = false;
    }
    // Written on failure too, so a repeated check replaces an earlier verdict.
    session.PowerPointAvailable = available;
    return available;
}

bool CheckOfficeAvailable(Session& session)
{
    const auto engine = session.MakeOfficeEngine();
    return CheckOfficeAvailable(session, *engine);
}
