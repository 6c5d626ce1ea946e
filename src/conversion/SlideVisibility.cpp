/*
 * Finds the slides hidden from the show in the XML of both deck formats, and turns package
 * relationships into part names. For .pptx, relationships are read as raw targets by id, a target
 * is resolved against a folder, and a slide's root element tells whether it is shown. For .odp,
 * one pass over content.xml gathers the hiding styles first and then judges the pages by them. XML
 * without the expected elements gives no value, which differs from an answer that nothing is
 * hidden.
 */
#include "SlideVisibility.h"

#include <QDir>
#include <QSet>
#include <QXmlStreamReader>

namespace {

constexpr QLatin1String VisibilityPml("http://schemas.openxmlformats.org/presentationml/2006/main");
constexpr QLatin1String PackageRels("http://schemas.openxmlformats.org/package/2006/relationships");
constexpr QLatin1String VisibilityOdfOffice("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
constexpr QLatin1String VisibilityOdfStyle("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
constexpr QLatin1String VisibilityOdfDrawing("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");
constexpr QLatin1String VisibilityOdfPresentation("urn:oasis:names:tc:opendocument:xmlns:presentation:1.0");

bool IsVisibilityElement(const QXmlStreamReader& xml, QLatin1String namespaceUri, QLatin1String name)
{
    return xml.name() == name && xml.namespaceUri() == namespaceUri;
}

// The bytes are not copied, so they must outlive the reader. A reader cannot be copied either;
// this one is built directly in the caller's variable.
QXmlStreamReader VisibilityXml(QByteArrayView bytes)
{
    return QXmlStreamReader(QByteArray::fromRawData(bytes.data(), bytes.size()));
}

} // namespace

std::optional<bool> PptxSlideHidden(QByteArrayView slideXml)
{
    QXmlStreamReader xml = VisibilityXml(slideXml);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (!IsVisibilityElement(xml, VisibilityPml, QLatin1String("sld")))
            return std::nullopt;
        // An xsd:boolean, unqualified; absent means shown.
        const QStringView show = xml.attributes().value(QString(), QStringLiteral("show")).trimmed();
        // The result is the reverse of the attribute: 0 or false gives true, while 1, true or a
        // missing attribute gives false. XML after the root's start tag is not read.
        return show == QLatin1String("0") || show == QLatin1String("false");
    }
    return std::nullopt;
}

std::optional<QHash<QString, QString>> ReadRelationships(QByteArrayView relsXml)
{
    QXmlStreamReader xml = VisibilityXml(relsXml);
    QHash<QString, QString> targets;
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1 && !IsVisibilityElement(xml, PackageRels, QLatin1String("Relationships")))
                return std::nullopt;
            if (depth == 2 && IsVisibilityElement(xml, PackageRels, QLatin1String("Relationship"))) {
                const QXmlStreamAttributes attributes = xml.attributes();
                // A link out of the package names no part of it.
                if (attributes.value(QString(), QStringLiteral("TargetMode")) != QLatin1String("External"))
                    targets.insert(attributes.value(QString(), QStringLiteral("Id")).toString(),
                                   attributes.value(QString(), QStringLiteral("Target")).toString());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // Damage anywhere drops the whole map, so a partial one is not taken for complete. A part
    // without entries gives an empty map instead.
    if (xml.hasError())
        return std::nullopt;
    return targets;
}

QString ResolvePartTarget(const QString& folder, const QString& target)
{
    if (target.isEmpty())
        return QString();
    // A leading slash counts from the package root, anything else from folder: with folder ppt,
    // both slides/slide1.xml and /ppt/slides/slide1.xml become ppt/slides/slide1.xml. A relative
    // target needs a folder that is not empty, or the joined path starts with a slash and is
    // refused below.
    const QString joined = target.startsWith(QLatin1Char('/')) ? target.mid(1) : folder + QLatin1Char('/') + target;
    const QString clean = QDir::cleanPath(joined);
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String("..") || clean.startsWith(QLatin1String("../"))
        || clean.startsWith(QLatin1Char('/')))
        return QString();
    return clean;
}

std::optional<QList<int>> HiddenPresentationPages(QByteArrayView contentXml)
{
    static const QString hiddenValue = QStringLiteral("hidden");
    QXmlStreamReader xml = VisibilityXml(contentXml);
    QSet<QString> hiddenStyles;
    QList<int> hidden;
    int depth = 0;
    int bodyDepth = -1;
    int pages = 0;
    QString style;        // the drawing-page style being read
    int styleDepth = -1;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QXmlStreamAttributes attributes = xml.attributes();
            if (bodyDepth < 0) {
                // The automatic styles come before the body.
                if (IsVisibilityElement(xml, VisibilityOdfStyle, QLatin1String("style"))
                    && attributes.value(VisibilityOdfStyle, QStringLiteral("family")) == QLatin1String("drawing-page")) {
                    style = attributes.value(VisibilityOdfStyle, QStringLiteral("name")).toString();
                    styleDepth = depth;
                } else if (styleDepth > 0 && IsVisibilityElement(xml, VisibilityOdfStyle, QLatin1String("drawing-page-properties"))
                           && attributes.value(VisibilityOdfPresentation, QStringLiteral("visibility")) == hiddenValue) {
                    hiddenStyles.insert(style);
                } else if (IsVisibilityElement(xml, VisibilityOdfOffice, QLatin1String("presentation"))) {
                    bodyDepth = depth;
                }
                continue;
            }
            if (depth == bodyDepth + 1 && IsVisibilityElement(xml, VisibilityOdfDrawing, QLatin1String("page"))) {
                // Hidden pages are counted too, so the numbers are positions in the deck, in
                // ascending order.
                ++pages;
                const QStringView own = attributes.value(VisibilityOdfPresentation, QStringLiteral("visibility"));
                const bool byStyle = hiddenStyles.contains(attributes.value(VisibilityOdfDrawing, QStringLiteral("style-name")).toString());
                // The page's own attribute outranks its style: a page marked visible is shown even
                // if its style hides.
                if (own == hiddenValue || (own.isEmpty() && byStyle))
                    hidden.append(pages);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == styleDepth)
                styleDepth = -1;
            if (depth == bodyDepth)
                return hidden;
            --depth;
        }
    }
    return std::nullopt;
}
