#include "DeckInspection.h"

#include "CompoundFile.h"
#include "PptDocument.h"
#include "ZipArchive.h"

#include <QFile>
#include "PdfSlides.h"

#include <QRegularExpression>

namespace {

// An open-document presentation's content is a few MiB at most; more is not read.
constexpr qint64 MaxPartSize = 64 * 1024 * 1024;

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
    return facts;
}

int CountSlideIds(const QString& presentation)
{
    static const QRegularExpression list(QStringLiteral("<((?:\\w+:)?)sldIdLst\\s*(/?)>"));
    const QRegularExpressionMatch start = list.match(presentation);
    if (!start.hasMatch() || !start.captured(2).isEmpty())
        return 0;
    const QString closing = QStringLiteral("</") + start.captured(1) + QStringLiteral("sldIdLst>");
    const qsizetype end = presentation.indexOf(closing, start.capturedEnd());
    if (end < 0)
        return -1;
    static const QRegularExpression slide(QStringLiteral("<(?:\\w+:)?sldId[\\s/>]"));
    return int(QStringView(presentation).sliced(start.capturedEnd(), end - start.capturedEnd()).count(slide));
}

DeckFacts FromPackage(const ZipArchive& package)
{
    DeckFacts facts;
    const QStringList names = package.Names();
    if (names.contains(QStringLiteral("ppt/presentation.xml"))) {
        // The presentation's slide list, as the office reads it: the first list of slide ids
        // (sections in the extensions list the same slides again, further on).
        const std::optional<QByteArray> presentation = package.Read(QStringLiteral("ppt/presentation.xml"), MaxPartSize);
        if (presentation)
            facts.slideCount = CountSlideIds(QString::fromUtf8(*presentation));
        return facts;
    }
    if (names.contains(QStringLiteral("content.xml"))) {
        const std::optional<QByteArray> manifest = package.Read(QStringLiteral("META-INF/manifest.xml"), MaxPartSize);
        if (manifest && manifest->contains("encryption-data")) {
            facts.passwordProtected = true;
            return facts;
        }
        const std::optional<QByteArray> content = package.Read(QStringLiteral("content.xml"), MaxPartSize);
        if (content && content->contains("<office:presentation"))
            facts.slideCount = int(content->count("<draw:page "));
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

} // namespace

DeckFacts InspectDeck(QByteArrayView bytes)
{
    if (const std::optional<CompoundFile> file = CompoundFile::Parse(bytes))
        return FromCompoundFile(*file);
    if (bytes.startsWith("PK")) {
        if (const std::optional<ZipArchive> package = ZipArchive::Parse(bytes))
            return FromPackage(*package);
        return {};
    }
    if (bytes.startsWith("%PDF-"))
        return FromPdf(bytes);
    return {};
}

DeckFacts InspectDeckFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return {};
    const uchar* mapped = file.map(0, file.size());
    if (!mapped)
        return {};
    return InspectDeck(QByteArrayView(reinterpret_cast<const char*>(mapped), file.size()));
}
