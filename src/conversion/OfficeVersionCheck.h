#pragma once

class OfficeEngine;
class QString;
class Session;

// The oldest office whose PDF export of presentations we rely on.
inline constexpr double MinimumOfficeVersion = 7.0;

// The number a version text starts with ("7.4.7.2" gives 7.4; text without one gives 0.0).
double LeadingVersionNumber(const QString& text);

// Asks the engine for its version without starting the office. Fails with message 103 when
// no office is installed; a version that cannot be read counts as 0.0.
bool QueryOfficeVersion(OfficeEngine& engine, double* version);

// The start-up check: sets the session's PowerPointAvailable to whether conversion can be
// offered, with message 104 for an office older than MinimumOfficeVersion. Returns the flag.
// Without an engine, the session's own is asked.
bool CheckOfficeAvailable(Session& session, OfficeEngine& engine);
bool CheckOfficeAvailable(Session& session);
