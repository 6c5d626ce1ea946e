#include "CliTexts.h"

#include "app/MessageFormat.h"
#include "app/StringTable.h"

QString CliText(int number, const QVariantList& values)
{
    return FormatMessageText(LoadText(number), values);
}

QString CountText(int one, int many, int count)
{
    return CliText(count == 1 ? one : many, {count});
}
