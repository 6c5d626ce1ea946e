/*
 * Converts bar-separated filter texts to Qt's name filters, and builds such a text from extensions
 * in the form QtNameFilters splits.
 */
#include "FileChooser.h"

#include "app/MessageFormat.h"
#include "app/TextTable.h"

QStringList QtNameFilters(const QString& filter)
{
    // Pairs of description and pattern list, separated by bars; the list ends with two bars.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // "Images|*.jpg;*.png||" splits into four parts: the first pair gives "Images (*.jpg *.png)",
    // the empty second pair ends the list. A last part without a partner is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts.at(i);
        const QString patterns = QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' ')).trimmed();
        if (description.isEmpty() && patterns.isEmpty())
            break;
        filters.append(description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters;
}

QString ExtensionsFilter(const TextTable& texts, int message, const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns.append(QLatin1Char('*') + extension);
    const QString list = patterns.join(QLatin1Char(';'));
    return FormatMessageText(texts.Text(message), {list}) + QLatin1Char('|') + list + QStringLiteral("||");
}
