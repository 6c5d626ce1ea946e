#pragma once

#include <QString>

// Kana, CJK ideographs and punctuation, full-width forms: what an untranslated text keeps.
inline bool HasJapanese(const QString& text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0x3000 && u <= 0x30ff) || (u >= 0x4e00 && u <= 0x9fff) || (u >= 0xff00 && u <= 0xffef))
            return true;
    }
    return false;
}
