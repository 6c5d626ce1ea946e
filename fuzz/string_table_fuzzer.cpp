// The language pack's text table is read from a file beside the program: it must survive any bytes.
#include "app/StringTable.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const StringTable table =
        ParseStringTableRows(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (auto it = table.texts.cbegin(); it != table.texts.cend(); ++it)
        (void)it.value().size();
    for (auto it = table.boxes.cbegin(); it != table.boxes.cend(); ++it)
        (void)(it.value() == MessageStyle{});
    for (const QString& problem : table.problems)
        (void)problem.size();
    return 0;
}
