/*
 * Decides from the XML inside a zipped deck whether its slides show anything, and stops at the
 * first thing that draws. A mapped file or a byte view goes through the zip reader; a package with
 * a content.xml then takes the .odp walk, while the others have their slide parts walked one after
 * another. Both walks count element depth and remember the depth at which a region opened, so that
 * its end tag can be recognised. None is answered only once all the slides were read; doubt gives
 * Unknown.
 */
#include "SlideContent.h"

#include "ZipArchive.h"
#include "app/InputFile.h"

#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

// Packages whose content is larger are not read.
constexpr qint64 MaxPartSize = 64 * 1024 * 1024;

constexpr QLatin1String PresentationMl("http://schemas.openxmlformats.org/presentationml/2006/main");
constexpr QLatin1String DrawingMl("http://schemas.openxmlformats.org/drawingml/2006/main");
constexpr QLatin1String OdfOffice("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
constexpr QLatin1String OdfDrawing("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");
constexpr QLatin1String OdfPresentation("urn:oasis:names:tc:opendocument:xmlns:presentation:1.0");
constexpr QLatin1String OdfTable("urn:oasis:names:tc:opendocument:xmlns:table:1.0");

// All the slide parts of a package are read at most up to this much in total: a plain deck is
// read to its end, and a package that inflates beyond it tells nothing.
constexpr qint64 MaxSlidePartsSize = 64 * 1024 * 1024;

bool Is(const QXmlStreamReader& xml, QLatin1String namespaceUri, QLatin1String name)
{
    return xml.name() == name && xml.namespaceUri() == namespaceUri;
}

bool IsSlidePart(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^ppt/slides/slide[0-9]+\\.xml$"));
    return pattern.match(name).hasMatch();
}

SlideContent FromPackageSlides(const ZipArchive& package)
{
    const QStringList names = package.Names();
    if (names.contains(QStringLiteral("content.xml"))) {
        const std::optional<QByteArray> content = package.Read(QStringLiteral("content.xml"), MaxPartSize);
        return content ? OdpPageContent(*content) : SlideContent::Unknown;
    }
    // The budget shrinks with each slide read: after two slides of 1 MiB, the third may take at
    // most 62 MiB. This bounds the sum, which a limit per part would not.
    qint64 budget = MaxSlidePartsSize;
    bool anySlide = false;
    for (const QString& name : names) {
        if (!IsSlidePart(name))
            continue;
        const std::optional<QByteArray> slide = package.Read(name, budget);
        if (!slide)
            return SlideContent::Unknown;
        budget -= slide->size();
        // The first slide that is not None settles the deck: Some needs no more evidence, and an
        // Unknown slide rules out calling the deck empty, even if a later slide would draw.
        const SlideContent content = PptxSlideContent(*slide);
        if (content != SlideContent::None)
            return content;
        anySlide = true;
    }
    return anySlide ? SlideContent::None : SlideContent::Unknown;
}

bool HasInk(QStringView text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return true;
    }
    return false;
}

} // namespace

SlideContent PptxSlideContent(QByteArrayView slideXml)
{
    QXmlStreamReader xml(QByteArray::fromRawData(slideXml.data(), slideXml.size()));
    // The root has depth 1. In sld > cSld > spTree > sp the tree opens at 3 and the shape at 4; a
    // negative value means that region is not open.
    int depth = 0;
    int treeDepth = -1;    // the slide's shape tree
    int shapeDepth = -1;   // the outermost shape being read
    int runDepth = -1;     // a run of text in it
    bool placeholder = false;
    bool text = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1 && !Is(xml, PresentationMl, QLatin1String("sld")))
                return SlideContent::Unknown;
            if (treeDepth < 0) {
                if (Is(xml, PresentationMl, QLatin1String("spTree")))
                    treeDepth = depth;
                continue;
            }
            // Pictures, tables, charts, embedded objects and connectors always draw.
            if (Is(xml, PresentationMl, QLatin1String("pic")) || Is(xml, PresentationMl, QLatin1String("graphicFrame"))
                || Is(xml, PresentationMl, QLatin1String("cxnSp")))
                return SlideContent::Some;
            // The flags are reset for each outermost shape, or a placeholder mark or text from the
            // shape before would decide this one too. Groups need no case of their own: the walk
            // goes down into them and meets their shapes.
            if (shapeDepth < 0 && Is(xml, PresentationMl, QLatin1String("sp"))) {
                shapeDepth = depth;
                placeholder = false;
                text = false;
            } else if (shapeDepth > 0 && Is(xml, PresentationMl, QLatin1String("ph"))) {
                placeholder = true;
            } else if (shapeDepth > 0 && Is(xml, DrawingMl, QLatin1String("t"))) {
                runDepth = depth;
            }
        } else if (token == QXmlStreamReader::Characters) {
            if (runDepth > 0 && HasInk(xml.text()))
                text = true;
        } else if (token == QXmlStreamReader::EndElement) {
            // End tags are compared before depth is lowered, while it still belongs to the element
            // being closed.
            if (depth == runDepth)
                runDepth = -1;
            // A shape of the slide's own draws; a placeholder only with text of its own (an
            // empty one shows its prompt while editing, never in the show).
            if (depth == shapeDepth) {
                // The verdict waits for the end tag because the placeholder mark and the text are
                // found inside the shape. A placeholder holding only blanks falls through, and the
                // next shape is looked at.
                if (!placeholder || text)
                    return SlideContent::Some;
                shapeDepth = -1;
            }
            if (depth == treeDepth)
                treeDepth = -2;   // the tree is read; nothing after it draws
            --depth;
        }
    }
    // atEnd() is also true after an error, so a truncated slide leaves the loop too and must not
    // pass for None. Damage behind something that draws goes unnoticed, as Some was returned
    // before it.
    return xml.hasError() ? SlideContent::Unknown : SlideContent::None;
}

SlideContent OdpPageContent(QByteArrayView contentXml)
{
    // What draws on a page by itself; frames and groups only hold these (or text).
    static const QStringList drawing{
        QStringLiteral("rect"), QStringLiteral("line"), QStringLiteral("polyline"), QStringLiteral("polygon"),
        QStringLiteral("regular-polygon"), QStringLiteral("path"), QStringLiteral("circle"), QStringLiteral("ellipse"),
        QStringLiteral("connector"), QStringLiteral("caption"), QStringLiteral("measure"), QStringLiteral("custom-shape"),
        QStringLiteral("image"), QStringLiteral("object"), QStringLiteral("object-ole"), QStringLiteral("plugin"),
        QStringLiteral("control"),
    };
    QXmlStreamReader xml(QByteArray::fromRawData(contentXml.data(), contentXml.size()));
    int depth = 0;
    int bodyDepth = -1;
    int pageDepth = -1;
    int notesDepth = -1;   // the speaker's notes of a page are not on it
    bool anyPage = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // Whatever stands in front of office:presentation, such as the styles, is skipped, so
            // its text and drawings are not taken for slide content.
            if (bodyDepth < 0) {
                if (Is(xml, OdfOffice, QLatin1String("presentation")))
                    bodyDepth = depth;
                continue;
            }
            if (pageDepth < 0) {
                if (depth == bodyDepth + 1 && Is(xml, OdfDrawing, QLatin1String("page"))) {
                    pageDepth = depth;
                    anyPage = true;
                }
                continue;
            }
            // Depth is still counted inside the notes, so their own end tag is recognised and the
            // rest of the page is looked at again.
            if (notesDepth > 0)
                continue;
            if (Is(xml, OdfPresentation, QLatin1String("notes"))) {
                notesDepth = depth;
                continue;
            }
            if ((xml.namespaceUri() == OdfDrawing && drawing.contains(xml.name()))
                || Is(xml, OdfTable, QLatin1String("table")))
                return SlideContent::Some;
        } else if (token == QXmlStreamReader::Characters) {
            if (pageDepth > 0 && notesDepth < 0 && HasInk(xml.text()))
                return SlideContent::Some;
        } else if (token == QXmlStreamReader::EndElement) {
            // The end tag of the presentation gives the answer, and what follows it is not read.
            // If no page was seen, that is Unknown rather than None.
            if (depth == notesDepth)
                notesDepth = -1;
            else if (depth == pageDepth)
                pageDepth = -1;
            else if (depth == bodyDepth)
                return anyPage ? SlideContent::None : SlideContent::Unknown;
            --depth;
        }
    }
    return SlideContent::Unknown;
}

SlideContent InspectSlideContent(QByteArrayView bytes)
{
    if (!bytes.startsWith("PK"))
        return SlideContent::Unknown;
    const std::optional<ZipArchive> package = ZipArchive::Parse(bytes);
    return package ? FromPackageSlides(*package) : SlideContent::Unknown;
}

SlideContent InspectSlideContentFile(const QString& path)
{
    // Stays Unknown if the callback is never run. The mapped bytes are used inside the callback
    // only.
    SlideContent content = SlideContent::Unknown;
    UseMappedInputFile(path, [&content](QByteArrayView bytes) { content = InspectSlideContent(bytes); });
    return content;
}
