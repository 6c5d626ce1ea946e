#pragma once

#include <QString>
#include <QStringView>

// A folder and a name joined with one "/"; a folder that already ends in "/" (the root) takes the
// name directly.
QString JoinPath(const QString& folder, const QString& name);

// Decimal as the C library's leading-integer conversion reads it: leading white space, a sign,
// digits up to the first other character; no digits give 0, and values beyond the int range stop
// at its ends. Settings and .plf values are both read this way.
int LeadingInteger(QStringView text);
