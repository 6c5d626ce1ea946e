/*
 * Swallows key presses by the text they would type; other events pass on unchanged.
 */
#include "DigitKeyFilter.h"

#include <QKeyEvent>

bool DigitKeyFilter::Drops(const QString& text)
{
    for (const QChar c : text) {
        // isDigit also accepts the digits of other scripts, so the bound keeps only 0 to 9.
        if (c.isDigit() && c.unicode() < 0x80)
            continue;
        // Backspace, Enter and Escape carry unprintable control characters.
        if (c == QLatin1Char(' ') || !c.isPrint())
            continue;
        return true;
    }
    return false;
}

bool DigitKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shortcuts (Ctrl, Alt) type no character of their own.
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && Drops(key->text()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
