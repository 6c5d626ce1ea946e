#pragma once

#include <QString>
#include <QVariantList>

// kvpx's own words, from the texts of its session (the built-in Japanese, or the language pack):
// the same place every message of the program comes from.

class TextTable;

// The text of number, its places filled in order.
QString CliText(const TextTable& texts, int number, const QVariantList& values = {});
// A count with the text for one or for more: CountText(texts, Msg::KvpxSlideOne, Msg::KvpxSlides, 3).
QString CountText(const TextTable& texts, int one, int many, int count);
