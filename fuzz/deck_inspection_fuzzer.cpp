// Feeds arbitrary bytes to the deck inspection: the compound-file reader and the slide records
// of older decks, the ZIP package reader with its inflating, the slide counting with the slides
// hidden from the show, what the slides of a package hold and whether they link pictures from outside. A PDF is handed to the renderer
// library, which is not ours to fuzz here. Pure: no file is touched.
#include "conversion/CompoundFile.h"
#include "conversion/DeckInspection.h"
#include "conversion/PictureLinks.h"
#include "conversion/SlideContent.h"
#include "conversion/ZipArchive.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (bytes.startsWith("%PDF-"))
        return 0;
    const DeckFacts facts = InspectDeck(bytes);
    if (facts.slideCount < -1 || (facts.passwordProtected && facts.slideCount != -1))
        std::abort();
    // Hidden slides are known only of a counted deck, and are some of its slides, in order.
    if (facts.hiddenKnown && facts.slideCount < 0)
        std::abort();
    for (qsizetype i = 0; i < facts.hiddenSlides.size(); ++i) {
        const int number = facts.hiddenSlides.at(i);
        if (!facts.hiddenKnown || number < 1 || number > facts.slideCount
            || (i > 0 && number <= facts.hiddenSlides.at(i - 1)))
            std::abort();
    }
    InspectSlideContent(bytes);
    LinksPicturesOutside(bytes);
    // Every stream and member the readers list can be read without leaving the input.
    if (const std::optional<CompoundFile> file = CompoundFile::Parse(bytes)) {
        for (const QString& name : file->StreamNames())
            file->Stream(name);
    }
    if (const std::optional<ZipArchive> package = ZipArchive::Parse(bytes)) {
        for (const QString& name : package->Names())
            package->Read(name, 1 << 20);
    }
    return 0;
}
