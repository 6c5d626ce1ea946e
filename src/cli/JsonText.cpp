/*
 * Builds JSON as text: arrays are serialised by Qt, single strings borrow that escaping, and the
 * settings object is joined by hand.
 */
#include "JsonText.h"

#include "document/Presentation.h"

#include <QJsonDocument>

QString CompactJson(const QJsonArray& array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString JsonString(const QString& text)
{
    // Wrapping the text in an array lets Qt do the escaping; dropping the two brackets leaves the
    // quoted value.
    const QString array = CompactJson(QJsonArray{text});   // ["..."]
    return array.mid(1, array.size() - 2);
}

QString SlideShowSettingsJson(const SlideShowSettings& s, bool withReserved)
{
    // Index 0 is a valid name here, so just a negative index falls back to the bare, unquoted
    // number.
    const int effect = EffectTable::IndexOf(s.Effect);
    const QString effectValue = effect >= 0 ? JsonString(QString::fromLatin1(EffectTable::CommandName(effect)))
                                            : QString::number(s.Effect);
    QString json = QStringLiteral("{\"interval\": ") + QString::number(s.Interval) + QStringLiteral(", \"repeat\": ")
        + JsonString(s.Repeat ? QStringLiteral("on") : QStringLiteral("off"));
    if (withReserved)
        json += QStringLiteral(", \"end\": ") + QString::number(s.End);
    json += QStringLiteral(", \"effect\": ") + effectValue;
    if (withReserved)
        json += QStringLiteral(", \"size\": ") + QString::number(s.Size);
    return json + u'}';
}
