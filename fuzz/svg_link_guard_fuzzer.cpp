// Feeds arbitrary bytes to the guard that makes links inside a deck's SVG pictures inert: as a
// picture, and as a deck (package or flat file). A rewritten package must read back as one with
// the same members. Pure: no file is touched.
#include "conversion/SvgLinkGuard.h"
#include "conversion/ZipArchive.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    bool changed = false;
    const QByteArray safe = WithoutSvgLinks(bytes, &changed);
    // Made inert once, there is nothing left to change.
    bool again = true;
    if (WithoutSvgLinks(safe, &again) != safe || again)
        std::abort();
    if (const std::optional<QByteArray> deck = DeckWithoutSvgLinks(bytes)) {
        if (deck->startsWith("PK")) {
            const std::optional<ZipArchive> before = ZipArchive::Parse(bytes);
            const std::optional<ZipArchive> after = ZipArchive::Parse(*deck);
            if (!before || !after || before->Names() != after->Names())
                std::abort();
        }
    }
    return 0;
}
