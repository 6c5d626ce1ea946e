#pragma once

#include <QByteArray>
#include <QStringView>

// Text as the bytes of UTF-16 LE without a byte-order mark, the encoding of .plf files.
inline QByteArray Utf16(QStringView text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}
