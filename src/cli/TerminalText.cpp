/*
 * Copies text character by character, doubling backslashes and writing control characters as
 * escapes.
 */
#include "TerminalText.h"

namespace {

bool IsControl(char16_t c)
{
    // C0, DEL and C1; the line and paragraph separators; the marks that reorder text.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

QString Escape(char16_t c)
{
    const QString digits = QString::number(c, 16).toUpper();
    return c < 0x100 ? QStringLiteral("\\x") + digits.rightJustified(2, QLatin1Char('0'))
                     : QStringLiteral("\\u") + digits.rightJustified(4, QLatin1Char('0'));
}

} // namespace

QString TerminalText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        // Doubled so that a name holding the four characters "\x1B" differs from one holding a
        // real escape character.
        if (c == QLatin1Char('\\'))
            shown += QStringLiteral("\\\\");
        else if (IsControl(c.unicode()))
            shown += Escape(c.unicode());
        else
            shown += c;
    }
    return shown;
}
