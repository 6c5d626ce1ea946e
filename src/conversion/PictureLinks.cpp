/*
 * Decides by plain byte search, without an XML parser, whether a deck refers to pictures outside
 * itself. The leading bytes choose the path: a zip package has its relationship parts and ODF
 * content scanned one by one, flat XML is scanned whole, and other input gives false. The first
 * match ends the search. The file variant maps the file and passes its bytes to the same check.
 */
#include "PictureLinks.h"

#include "ZipArchive.h"
#include "app/InputFile.h"

namespace {

constexpr qint64 kMaxPartSize = 64 * 1024 * 1024;

// Each <Relationship .../> of a relationships part: an image one whose target is outside.
bool HasExternalImage(QByteArrayView rels)
{
    qsizetype at = 0;
    while ((at = rels.indexOf(QByteArrayView("<Relationship "), at)) >= 0) {
        const qsizetype end = rels.indexOf('>', at);
        // A tag cut off before its '>' is taken to run to the end of the part.
        const QByteArrayView element = rels.sliced(at, (end < 0 ? rels.size() : end) - at);
        if (element.contains(QByteArrayView("External")) && element.contains(QByteArrayView("/image\"")))
            return true;
        at += 13;
    }
    return false;
}

// A draw:image's link that does not stay inside the package ("Pictures/...").
bool HasOutsideImageLink(QByteArrayView xml)
{
    qsizetype at = 0;
    while ((at = xml.indexOf(QByteArrayView(":image "), at)) >= 0) {
        const qsizetype end = xml.indexOf('>', at);
        const QByteArrayView element = xml.sliced(at, (end < 0 ? xml.size() : end) - at);
        const qsizetype href = element.indexOf(QByteArrayView("href="));
        // Skips href= and its opening quote, six bytes: href="../a.png" leaves a link starting
        // with ../a.png, which counts as outside. The bound ensures at least one byte is left.
        if (href >= 0 && href + 6 < element.size()) {
            const QByteArrayView link = element.sliced(href + 6);
            // A quote in first place means an empty link, which names no picture.
            if (!link.startsWith(QByteArrayView("Pictures/")) && !link.startsWith(QByteArrayView("./Pictures/"))
                && !link.startsWith(QByteArrayView("ObjectReplacements/"))
                && !link.startsWith(QByteArrayView("./ObjectReplacements/")) && !link.startsWith('"')
                && !link.startsWith('\''))
                return true;
        }
        at += 7;
    }
    return false;
}

} // namespace

bool LinksPicturesOutside(QByteArrayView deck)
{
    if (deck.startsWith("PK")) {
        const std::optional<ZipArchive> package = ZipArchive::Parse(deck);
        if (!package)
            return false;
        for (const QString& name : package->Names()) {
            const bool rels = name.endsWith(QStringLiteral(".rels")) && name.startsWith(QStringLiteral("ppt/"));
            const bool content = name == QStringLiteral("content.xml") || name == QStringLiteral("styles.xml");
            if (!rels && !content)
                continue;
            const std::optional<QByteArray> part = package->Read(name, kMaxPartSize);
            // A part that Read does not return counts as having no outside links.
            if (part && (rels ? HasExternalImage(*part) : HasOutsideImageLink(*part)))
                return true;
        }
        return false;
    }
    // A flat ODF document is its own content.
    return deck.startsWith("<?xml") && HasOutsideImageLink(deck);
}

bool LinksPicturesOutsideFile(const QString& path)
{
    // Stays false if the callback is not run.
    bool links = false;
    UseMappedInputFile(path, [&links](QByteArrayView bytes) { links = LinksPicturesOutside(bytes); });
    return links;
}
