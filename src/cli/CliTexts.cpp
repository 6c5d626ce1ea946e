/*
 * Fetches numbered texts and fills their places; only a count of exactly 1 takes the singular, so
 * 0 reads as plural.
 */
#include "CliTexts.h"

#include "app/MessageFormat.h"
#include "app/TextTable.h"

QString CliText(const TextTable& texts, int number, const QVariantList& values)
{
    return FormatMessageText(texts.Text(number), values);
}

QString CountText(const TextTable& texts, int one, int many, int count)
{
    return CliText(texts, count == 1 ? one : many, {count});
}
