#pragma once

#include <QMessageLogContext>
#include <QString>
#include <QStringList>

// What reached Qt's message handler while LogToList was installed, as "category: text".
inline QStringList g_logged;

inline void LogToList(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    g_logged.append(QString::fromLatin1(context.category ? context.category : "") + QStringLiteral(": ") + text);
}
