/*
 * Decides whether conversion can be offered: the engine's version text is cut down to a number,
 * compared with the minimum, and the outcome is stored in the session and returned.
 */
#include "OfficeVersionCheck.h"

#include "OfficeEngine.h"
#include "app/Messages.h"
#include "app/Session.h"

#include <QString>

double LeadingVersionNumber(const QString& text)
{
    // Digits, then at most one point and its digits; whatever follows is ignored.
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    while (end < trimmed.size() && trimmed.at(end).isDigit())
        ++end;
    if (end == 0)
        return 0.0;
    if (end < trimmed.size() && trimmed.at(end) == QLatin1Char('.')) {
        qsizetype fraction = end + 1;
        while (fraction < trimmed.size() && trimmed.at(fraction).isDigit())
            ++fraction;
        if (fraction > end + 1)
            end = fraction;
    }
    bool ok = false;
    const double value = trimmed.left(end).toDouble(&ok);
    return ok ? value : 0.0;
}

bool QueryOfficeVersion(OfficeEngine& engine, double* version)
{
    *version = 0.0;
    if (!engine.IsInstalled()) {
        ShowMessage(103);
        return false;
    }
    *version = LeadingVersionNumber(engine.VersionText());
    return true;
}

bool CheckOfficeAvailable(Session& session, OfficeEngine& engine)
{
    double version = 0.0;
    bool available = QueryOfficeVersion(engine, &version);
    // A missing office has already shown message 103, so 104 is kept for one that is installed; an
    // unreadable version, 0.0, also ends here.
    if (available && version < MinimumOfficeVersion) {
        ShowMessage(104);
        available = false;
    }
    session.PowerPointAvailable = available;
    return available;
}

bool CheckOfficeAvailable(Session& session)
{
    const auto engine = session.MakeOfficeEngine();
    return CheckOfficeAvailable(session, *engine);
}
