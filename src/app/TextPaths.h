#pragma once

#include <QString>
#include <QStringView>

// A folder and a name joined with one "/"; a folder that already ends in "/" (the root) takes the
// name directly.
QString JoinPath(const QString& folder, const QString& name);

// The parts of a path, split at its last "/" and its file name's last ".": "/a/b.c/Talk.plf" has
// the folder "/a/b.c" ("/" for a file in the root, empty for a bare name), the file name
// "Talk.plf", the stem "Talk" and the extension ".plf" (with its dot; empty when the name has
// no dot, so "/a/b.c/Talk" keeps its whole name as the stem).
QString FolderOfPath(const QString& path);
QString FileNameOfPath(const QString& path);
QString ExtensionOfPath(const QString& path);
QString WithoutExtension(const QString& path);

// Decimal as the C library's leading-integer conversion reads it: leading white space, a sign,
// digits up to the first other character; no digits give 0, and values beyond the int range stop
// at its ends. Settings and .plf values are both read this way.
int LeadingInteger(QStringView text);
