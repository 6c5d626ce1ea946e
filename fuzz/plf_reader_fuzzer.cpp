// Feeds arbitrary bytes to the .plf parser and to the entry-name parser, which share one layout
// parser; checks that they agree on the entries and that whatever is accepted is written back
// into bytes that parse to the same record. Pure: no file is read or written.
#include "document/Presentation.h"
#include "document/PresentationFile.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    Presentation record;
    const bool parsed = ParsePresentationFile(bytes, record);
    QStringList names;
    const bool named = ParseEntryNames(bytes, names);
    if (!named && !names.isEmpty())
        std::abort();
    if (!parsed)
        return 0;
    // Everything the checked parser accepts, the name parser lists the same way.
    if (!named || names.size() != record.Count())
        std::abort();
    for (int i = 0; i < record.Count(); ++i) {
        const ImageEntry& entry = record.Entry(i);
        if (entry.FileName != names.at(i) || !IsBareEntryName(entry.FileName) || entry.Attribute1 != 0
            || entry.Attribute2 != 0)
            std::abort();
    }
    Presentation again;
    if (!ParsePresentationFile(PresentationFileBytes(record), again) || !(again.Settings() == record.Settings())
        || again.Entries() != record.Entries())
        std::abort();
    return 0;
}
