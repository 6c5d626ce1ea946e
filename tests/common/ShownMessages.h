#pragma once

#include "TestFiles.h"

#include <QDirIterator>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>

// The message numbers the sources use, found by reading them: for the tests that hold the string
// table, the boxes and the guide to what the programs really show.

// kvpx's own terminal lines (counts, "done"): no box, nothing to explain.
inline bool KvpxLine(int number)
{
    return number >= 1401 && number <= 1423;
}

// MessageNumbers.h's names and their numbers.
inline QHash<QString, int> MessageNames()
{
    QHash<QString, int> names;
    static const QRegularExpression entry(QStringLiteral("inline constexpr int (\\w+) = (\\d+);"));
    const QString header = QString::fromUtf8(ReadBytes(SourceDir() + QStringLiteral("/src/app/MessageNumbers.h")));
    for (const QRegularExpressionMatch& m : entry.globalMatch(header))
        names.insert(m.captured(1), m.captured(2).toInt());
    return names;
}

// A message shown by its number, whose box the string table gives.
inline const QRegularExpression& ShownByNumber()
{
    static const QRegularExpression showing(QStringLiteral(
        "(?:\\.Show|\\.ShowWith|JobMessage)\\s*[({][^;]*?Msg::(\\w+)"));
    return showing;
}

// A message shown in a box in any way: by number, or composed into a box of the caller's.
inline const QRegularExpression& ShownInAnyBox()
{
    static const QRegularExpression showing(QStringLiteral(
        "(?:\\.Show|\\.ShowWith|JobMessage|AboutDeck|\\.ShowText)\\s*[({][^;]*?Msg::(\\w+)"));
    return showing;
}

// The messages the sources show as `showing` finds them, and with reasons, the reasons given under
// a box (ImageFailure.cpp's). The first Msg:: of such a statement is its message; a name that
// MessageNumbers.h does not have goes to unknown, with its file. Files whose path ends in one of
// skipFiles are not read.
inline QSet<int> MessagesInSources(const QHash<QString, int>& names, const QRegularExpression& showing,
                                   bool reasons, QStringList* unknown, const QStringList& skipFiles = {})
{
    static const QRegularExpression reason(QStringLiteral("case \\w+::\\w+:\\s*return Msg::(\\w+)"));
    QSet<int> numbers;
    QDirIterator files(SourceDir() + QStringLiteral("/src"), {QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (std::any_of(skipFiles.begin(), skipFiles.end(), [&](const QString& end) { return path.endsWith(end); }))
            continue;
        const QString text = QString::fromUtf8(ReadBytes(path));
        const bool reasonsHere = reasons && path.endsWith(QLatin1String("/src/imaging/ImageFailure.cpp"));
        for (const QRegularExpression* pattern : {&showing, &reason}) {
            if (pattern == &reason && !reasonsHere)
                continue;
            for (const QRegularExpressionMatch& m : pattern->globalMatch(text)) {
                if (!names.contains(m.captured(1)))
                    *unknown << path + QStringLiteral(": ") + m.captured(1);
                else
                    numbers.insert(names.value(m.captured(1)));
            }
        }
    }
    return numbers;
}
