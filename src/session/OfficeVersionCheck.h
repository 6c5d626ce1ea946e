#pragma once

#include <QVersionNumber>

class Messenger;
class OfficeEngine;
class QString;
class Session;

// The oldest office whose PDF export of presentations we rely on: 7 and every 7.x.
inline const QVersionNumber MinimumOfficeVersion(7);

// The version a version text starts with ("7.4.7.2 40(Build:2)" gives 7.4.7.2); null when the
// text starts with no number.
QVersionNumber ParseOfficeVersion(const QString& text);

// Asks the engine for its version. Fails with message 103 when no office is installed; a
// version that cannot be read is null, older than every office.
bool QueryOfficeVersion(OfficeEngine& engine, QVersionNumber* version, const Messenger& messages);

// The start-up check: sets the session's PowerPointAvailable to whether conversion can be
// offered, with message 104 for an office older than MinimumOfficeVersion. Returns the flag.
// Without an engine, the session's own is asked.
bool CheckOfficeAvailable(Session& session, OfficeEngine& engine);
bool CheckOfficeAvailable(Session& session);
