#pragma once

#include <QJsonArray>
#include <QString>

struct SlideShowSettings;

// kvpx's JSON output, written key by key so that the keys come in the documented order (a JSON
// object type would sort them). Every command spells a value as its options do.

// The array on one line, escaped as JSON wants.
QString CompactJson(const QJsonArray& array);
// A string as a JSON value, quotes included.
QString JsonString(const QString& text);

// The slide-show values: {"interval": seconds, "repeat": "on"|"off", "effect": its --effect name},
// and with the reserved .plf values also "end" and "size" (in the .plf's order). An effect code no
// name stands for (a .plf written by something else) is given as its number.
QString SlideShowSettingsJson(const SlideShowSettings& settings, bool withReserved);
