// The language pack's text table is read from a file beside the program: it must survive any bytes.
#include "app/StringTable.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QHash<int, QString> texts =
        ParseStringTable(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        (void)it.value().size();
    return 0;
}
