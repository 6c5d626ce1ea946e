#pragma once

#include <QString>
#include <QVariantList>

// kvpx's own words, from the string tables in the language of the texts (the built-in Japanese,
// or the language pack): the same place every message of the program comes from.

// The text of number, its places filled in order.
QString CliText(int number, const QVariantList& values = {});
// A count with the text for one or for more: CountText(Msg::KvpxSlideOne, Msg::KvpxSlides, 3).
QString CountText(int one, int many, int count);
