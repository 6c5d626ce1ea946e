/*
 * Picks the guide's language from that of the texts and returns the first existing index.html
 * among two places relative to the program.
 */
#include "UserGuide.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

QString UserGuideLanguage(const QString& textLanguage)
{
    return QLocale(textLanguage).language() == QLocale::Japanese ? QStringLiteral("ja") : QStringLiteral("en");
}

QString UserGuidePath(const QString& textLanguage, const QString& programFolder)
{
    const QString page = UserGuideLanguage(textLanguage) + QStringLiteral("/index.html");
    const QDir program(programFolder);
    for (const QString& guide : {QStringLiteral("guide"), QStringLiteral("../../share/korvantaplex/guide")}) {
        const QFileInfo file(program.filePath(guide + u'/' + page));
        // The canonical path has the "../.." of the installed place and any links resolved.
        if (file.isFile())
            return file.canonicalFilePath();
    }
    return QString();
}
