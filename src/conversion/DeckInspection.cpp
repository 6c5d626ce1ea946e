#include "DeckInspection.h"

#include "CompoundFile.h"
#include "PdfSlides.h"
#include "PptDocument.h"
#include "SlideVisibility.h"
#include "ZipArchive.h"
#include "app/InputFile.h"

#include <QXmlStreamReader>


namespace {

// An open-document presentation's content is a few MiB at most; more is not read.
constexpr qint64 MaxPartSize = 64 * 1024 * 1024;
// All the slide parts of a package are read at most up to this much in total, for their
// visibility; a package that inflates beyond it does not tell which slides are hidden.
constexpr qint64 MaxHiddenScanSize = 64 * 1024 * 1024;

// Which slides of the list are hidden: each slide part, found through the presentation's
// relationships, says so itself.
void ReadHiddenSlides(const ZipArchive& package, const QStringList& slideList, DeckFacts& facts)
{
    const std::optional<QByteArray> rels = package.Read(QStringLiteral("ppt/_rels/presentation.xml.rels"), MaxPartSize);
    const std::optional<QHash<QString, QString>> targets = rels ? ReadRelationships(*rels) : std::nullopt;
    if (!targets)
        return;
    qint64 budget = MaxHiddenScanSize;
    QList<int> hidden;
    for (int i = 0; i < slideList.size(); ++i) {
        const QString part = ResolvePartTarget(QStringLiteral("ppt"), targets->value(slideList.at(i)));
        const std::optional<QByteArray> slide = part.isEmpty() ? std::nullopt : package.Read(part, budget);
        const std::optional<bool> isHidden = slide ? PptxSlideHidden(*slide) : std::nullopt;
        if (!isHidden)
            return;
        budget -= slide->size();
        if (*isHidden)
            hidden.append(i + 1);
    }
    facts.hiddenSlides = hidden;
    facts.hiddenKnown = true;
}

DeckFacts FromCompoundFile(const CompoundFile& file)
{
    DeckFacts facts;
    const QStringList streams = file.StreamNames();
    // A password-protected .pptx is a compound file holding the encrypted package.
    if (streams.contains(QStringLiteral("EncryptedPackage")) || streams.contains(QStringLiteral("EncryptedSummary"))) {
        facts.passwordProtected = true;
        return facts;
    }
    const std::optional<QByteArray> document = file.Stream(QStringLiteral("PowerPoint Document"));
    const std::optional<QByteArray> user = file.Stream(QStringLiteral("Current User"));
    if (!document || !user)
        return facts;
    const PptFacts ppt = ReadPptFacts(*document, *user);
    facts.passwordProtected = ppt.encrypted;
    facts.slideCount = ppt.slideCount;
    facts.hiddenSlides = ppt.hiddenSlides;
    facts.hiddenKnown = ppt.hiddenKnown;
    return facts;
}

// The ODF kinds that are not presentations, by their mimetype's last part.
bool IsOtherOdfKind(QByteArrayView mimetype)
{
    static const QByteArrayView prefix("application/vnd.oasis.opendocument.");
    if (!mimetype.startsWith(prefix))
        return false;
    const QByteArrayView kind = mimetype.sliced(prefix.size());
    return !kind.startsWith("presentation");
}

DeckFacts FromPackage(const ZipArchive& package)
{
    DeckFacts facts;
    const QStringList names = package.Names();
    // A drawing, a text or a spreadsheet says so in its package.
    const std::optional<QByteArray> mimetype = package.Read(QStringLiteral("mimetype"), 256);
    if ((mimetype && IsOtherOdfKind(mimetype->trimmed()))
        || (!names.contains(QStringLiteral("ppt/presentation.xml"))
            && (names.contains(QStringLiteral("word/document.xml")) || names.contains(QStringLiteral("xl/workbook.xml"))))) {
        facts.otherDocument = true;
        return facts;
    }
    if (names.contains(QStringLiteral("ppt/presentation.xml"))) {
        // The presentation's slide list, as the office reads it: the first list of slide ids
        // (sections in the extensions list the same slides again, further on).
        const std::optional<QByteArray> presentation = package.Read(QStringLiteral("ppt/presentation.xml"), MaxPartSize);
        const std::optional<QStringList> slides = presentation ? ReadSlideList(*presentation) : std::nullopt;
        if (slides) {
            facts.slideCount = int(slides->size());
            ReadHiddenSlides(package, *slides, facts);
        }
        return facts;
    }
    if (names.contains(QStringLiteral("content.xml"))) {
        const std::optional<QByteArray> manifest = package.Read(QStringLiteral("META-INF/manifest.xml"), MaxPartSize);
        if (manifest && manifest->contains("encryption-data")) {
            facts.passwordProtected = true;
            return facts;
        }
        const std::optional<QByteArray> content = package.Read(QStringLiteral("content.xml"), MaxPartSize);
        if (content) {
            facts.slideCount = CountPresentationPages(*content);
            const std::optional<QList<int>> hidden
                = facts.slideCount >= 0 ? HiddenPresentationPages(*content) : std::nullopt;
            if (hidden) {
                facts.hiddenSlides = *hidden;
                facts.hiddenKnown = true;
            }
        }
    }
    return facts;
}

DeckFacts FromPdf(QByteArrayView bytes)
{
    DeckFacts facts;
    // The renderer reads the mapped file in place: only its header and trailer are looked at.
    facts.passwordProtected = PdfSlides::NeedsPassword(QByteArray::fromRawData(bytes.data(), bytes.size()));
    return facts;
}

bool Is(const QXmlStreamReader& xml, QLatin1String namespaceUri, QLatin1String name)
{
    return xml.name() == name && xml.namespaceUri() == namespaceUri;
}

} // namespace

// Read as XML, by namespace and not by prefix: a tag may be written with any prefix, across
// lines or with any white space, and text that only looks like a tag (in a comment, in an
// attribute, in the slide's own text) is no tag.
int CountSlideList(QByteArrayView presentationXml)
{
    const std::optional<QStringList> slides = ReadSlideList(presentationXml);
    return slides ? int(slides->size()) : -1;
}

std::optional<QStringList> ReadSlideList(QByteArrayView presentationXml)
{
    static constexpr QLatin1String main("http://schemas.openxmlformats.org/presentationml/2006/main");
    static constexpr QLatin1String relationships("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    QXmlStreamReader xml(QByteArray::fromRawData(presentationXml.data(), presentationXml.size()));
    int depth = 0;
    int listDepth = -1;
    QStringList slides;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1 && !Is(xml, main, QLatin1String("presentation")))
                return std::nullopt;
            if (listDepth < 0 && depth == 2 && Is(xml, main, QLatin1String("sldIdLst")))
                listDepth = depth;
            else if (listDepth > 0 && depth == listDepth + 1 && Is(xml, main, QLatin1String("sldId")))
                slides.append(xml.attributes().value(relationships, QLatin1String("id")).toString());
        } else if (token == QXmlStreamReader::EndElement) {
            // The first list is the presentation's; sections in the extensions list name the
            // same slides again, further on.
            if (depth == listDepth)
                return slides;
            --depth;
        }
    }
    // No list at all is a presentation without slides; a damaged part tells nothing.
    if (xml.hasError() || listDepth >= 0 || depth != 0)
        return std::nullopt;
    return slides;
}

int CountPresentationPages(QByteArrayView contentXml)
{
    static constexpr QLatin1String office("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
    static constexpr QLatin1String draw("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");
    QXmlStreamReader xml(QByteArray::fromRawData(contentXml.data(), contentXml.size()));
    int depth = 0;
    int bodyDepth = -1;
    int pages = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (bodyDepth < 0 && Is(xml, office, QLatin1String("presentation")))
                bodyDepth = depth;
            else if (bodyDepth > 0 && depth == bodyDepth + 1 && Is(xml, draw, QLatin1String("page")))
                ++pages;
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == bodyDepth)
                return pages;
            --depth;
        }
    }
    // Not a presentation's content, or damaged: it tells nothing.
    return -1;
}

DeckFacts InspectDeck(QByteArrayView bytes)
{
    if (const std::optional<CompoundFile> file = CompoundFile::Parse(bytes))
        return FromCompoundFile(*file);
    if (bytes.startsWith("PK")) {
        if (const std::optional<ZipArchive> package = ZipArchive::Parse(bytes))
            return FromPackage(*package);
        return {};
    }
    if (PdfSlides::HasPdfHeader(bytes))
        return FromPdf(bytes);
    // A flat ODF file names its kind on its root element.
    if (bytes.startsWith("<?xml") || bytes.startsWith("\xEF\xBB\xBF<?xml")) {
        const QByteArrayView head = bytes.first(std::min<qsizetype>(bytes.size(), 4096));
        const qsizetype at = head.indexOf(QByteArrayView("office:mimetype=\""));
        if (at >= 0) {
            const QByteArrayView value = head.sliced(at + 17);
            const qsizetype end = value.indexOf('"');
            DeckFacts facts;
            facts.otherDocument = end > 0 && IsOtherOdfKind(value.first(end));
            return facts;
        }
    }
    return {};
}

DeckFacts InspectDeckFile(const QString& path)
{
    DeckFacts facts;
    UseMappedInputFile(path, [&facts](QByteArrayView bytes) { facts = InspectDeck(bytes); });
    return facts;
}
