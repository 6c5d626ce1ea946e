/*
 * Fills a message's places in a single pass, so a "%s" inside an argument is copied and not filled
 * again.
 */
#include "MessageFormat.h"

QString FormatMessageText(const QString& format, const QVariantList& arguments)
{
    QString result;
    result.reserve(format.size() + 32);
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A "%" at the end or before another character is copied as it stands, as in "50% done".
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            const QChar kind = format.at(i + 1);
            if (kind == QLatin1Char('%')) {
                result += QLatin1Char('%');
                ++i;
                continue;
            }
            if (kind == QLatin1Char('s') || kind == QLatin1Char('d')) {
                if (next < arguments.size()) {
                    const QVariant& argument = arguments.at(next);
                    // A "%d" argument that is not a number becomes 0.
                    result += kind == QLatin1Char('d') ? QString::number(argument.toLongLong()) : argument.toString();
                }
                ++next;
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}
