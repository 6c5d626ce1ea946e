/*
 * Joins the KV_VERSION numbers with dots and resolves resource paths through the built-in table,
 * not a pack's.
 */
#include "LanguageResources.h"

#include "TextTable.h"

QString ProgramVersion()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(KV_VERSION_MAJOR).arg(KV_VERSION_MINOR).arg(KV_VERSION_PATCH).arg(KV_VERSION_TWEAK);
}

QString ProgramResourcePath(const QString& relative)
{
    return TextTable::BuiltIn()->ResourcePath(relative);
}
