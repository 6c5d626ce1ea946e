#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Every text the user sees is looked up here by number. The texts come from the current resource
// root: the language pack when one was registered, otherwise the program's own table.
// A number without a text gives an empty text.
QString LoadText(int number);

// The resource root the texts and images are read from (":/kv" built in). The language pack
// switches it once at start-up, before any worker exists.
QString CurrentResourceRoot();
void SetCurrentResourceRoot(const QString& root);

// Parses a table of "number<TAB>text" lines; lines starting with '#' are comments.
QHash<int, QString> ParseStringTable(const QByteArray& data);
