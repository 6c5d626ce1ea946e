#pragma once

// Slide decks made by the real office at test time, from small flat ODF presentations. Made
// once per build folder and kept there: an office start costs a second or more.

#include "conversion/LibreOfficeEngine.h"
#include "conversion/OfficeProcess.h"
#include "conversion/OfficeProfile.h"
#include "TestEnvironment.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLockFile>
#include <QPainter>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace TestDecks {

// The office profile the tests share; it lives in the build folder so that it is prepared once.
inline QString ProfileFolder()
{
    return TestBinaryDir() + QStringLiteral("/office-profile");
}

// Making decks uses a profile of its own, so that no engine a test holds open on the shared
// one can take the work.
inline QString MakingProfileFolder()
{
    return TestBinaryDir() + QStringLiteral("/office-profile-making");
}

inline QString Folder()
{
    return TestBinaryDir() + QStringLiteral("/decks");
}

// A slide: its text frames and whether it is hidden. A picture slide embeds a red square on
// its right half.
struct Slide {
    QStringList texts;
    bool hidden = false;
    bool picture = false;
};

inline QByteArray PicturePng()
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(230, 20, 20));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// widthCm x heightCm pages. Text frame i sits at (2 + 6 i) cm, 2 cm, 5 x 5 cm, in 100-point type,
// so a test knows where each glyph is drawn.
inline QByteArray FlatPresentation(double widthCm, double heightCm, const QList<Slide>& slides)
{
    QByteArray pages;
    int index = 0;
    for (const Slide& slide : slides) {
        ++index;
        pages += "<draw:page draw:name=\"s" + QByteArray::number(index) + "\" draw:master-page-name=\"Default\""
                 + (slide.hidden ? " draw:style-name=\"dpHidden\"" : "") + ">";
        for (int i = 0; i < slide.texts.size(); ++i) {
            pages += "<draw:frame svg:x=\"" + QByteArray::number(2 + 6 * i) + "cm\" svg:y=\"2cm\" "
                     "svg:width=\"5cm\" svg:height=\"5cm\"><draw:text-box><text:p text:style-name=\"Big\">"
                     + slide.texts.at(i).toHtmlEscaped().toUtf8() + "</text:p></draw:text-box></draw:frame>";
        }
        if (slide.picture) {
            pages += "<draw:frame svg:x=\"" + QByteArray::number(widthCm / 2 + 1, 'f', 2) + "cm\" svg:y=\"1cm\" "
                     "svg:width=\"" + QByteArray::number(widthCm / 2 - 2, 'f', 2) + "cm\" svg:height=\""
                     + QByteArray::number(heightCm - 2, 'f', 2) + "cm\"><draw:image><office:binary-data>"
                     + PicturePng().toBase64() + "</office:binary-data></draw:image></draw:frame>";
        }
        pages += "</draw:page>\n";
    }
    const QByteArray width = QByteArray::number(widthCm, 'f', 2) + "cm";
    const QByteArray height = QByteArray::number(heightCm, 'f', 2) + "cm";
    // <office:styles/> must be there, or the office ignores the page size.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:styles/>
 <office:automatic-styles>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:margin-top="0cm" fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width=")"
        + width + "\" fo:page-height=\"" + height + R"("/></style:page-layout>
  <style:style style:name="dp1" style:family="drawing-page"><style:drawing-page-properties draw:fill="solid" draw:fill-color="#ffffff"/></style:style>
  <style:style style:name="dpHidden" style:family="drawing-page"><style:drawing-page-properties presentation:visibility="hidden"/></style:style>
  <style:style style:name="Big" style:family="paragraph"><style:text-properties fo:font-size="100pt" fo:color="#000000" style:font-size-asian="100pt"/></style:style>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Default" style:page-layout-name="PM1" draw:style-name="dp1"/>
 </office:master-styles>
 <office:body><office:presentation>
)" + pages + R"( </office:presentation></office:body>
</office:document>
)";
}

// Has the office turn each flat file into format (ppt, pptx, odp) in one start. Returns the
// paths of the made decks, or an empty list (with the reason in *error).
inline QStringList MakeDecks(const QList<QPair<QString, QByteArray>>& flatFiles, const QString& format,
                             QString* error)
{
    const QString folder = Folder();
    QDir().mkpath(folder);
    // Test programs run side by side and share the profile; an office started on a profile in
    // use hands its work to the first and ends without making anything. They take turns.
    QLockFile turn(QDir(folder).filePath(QStringLiteral(".making")));
    turn.setStaleLockTime(0);
    turn.lock();
    QStringList made;
    QStringList toMake;
    for (const auto& [name, content] : flatFiles) {
        // The content's hash in the name: a changed deck description is made again.
        const QByteArray hash = QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex().left(10);
        const QString base = name + QLatin1Char('-') + QString::fromLatin1(hash);
        const QString flat = QDir(folder).filePath(base + QStringLiteral(".fodp"));
        const QString deck = QDir(folder).filePath(base + QLatin1Char('.') + format);
        made.append(deck);
        if (QFileInfo(deck).size() > 0)
            continue;
        QFile file(flat);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            *error = QStringLiteral("cannot write ") + flat;
            return {};
        }
        toMake.append(flat);
    }
    if (toMake.isEmpty())
        return made;
    const QString program = LibreOfficeEngine::FindProgram();
    if (program.isEmpty() || !OfficeProfile::Prepare(MakingProfileFolder())) {
        *error = QStringLiteral("no office to make the test decks");
        return {};
    }
    WorkerStatusFlag running(WorkerStatus::Running);
    OfficeProcess::Limits limits;
    limits.ceilingMs = 180000;
    const OfficeProcess::Result result = OfficeProcess::Run(
        program,
        QStringList{QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                    OfficeProfile::InstallationArgument(MakingProfileFolder()), QStringLiteral("--convert-to"), format,
                    QStringLiteral("--outdir"), folder}
            + toMake,
        QProcessEnvironment::systemEnvironment(), folder, limits, running);
    for (const QString& deck : made) {
        if (QFileInfo(deck).size() == 0) {
            *error = QStringLiteral("the office did not make ") + deck
                + QStringLiteral(" (outcome %1)").arg(int(result.outcome));
            return {};
        }
    }
    return made;
}

// CRC-32 as zip files use it.
inline quint32 Crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A zip archive with stored (uncompressed) entries, in the given order.
inline QByteArray StoredZip(const QList<QPair<QByteArray, QByteArray>>& entries)
{
    auto le16 = [](QByteArray& out, quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto le32 = [&](QByteArray& out, quint32 v) { le16(out, quint16(v & 0xFFFF)); le16(out, quint16(v >> 16)); };
    QByteArray zip;
    QByteArray directory;
    for (const auto& [name, data] : entries) {
        const quint32 offset = quint32(zip.size());
        const quint32 crc = Crc32(data);
        le32(zip, 0x04034b50); le16(zip, 10); le16(zip, 0); le16(zip, 0); le16(zip, 0); le16(zip, 0);
        le32(zip, crc); le32(zip, quint32(data.size())); le32(zip, quint32(data.size()));
        le16(zip, quint16(name.size())); le16(zip, 0);
        zip += name + data;
        le32(directory, 0x02014b50); le16(directory, 20); le16(directory, 10); le16(directory, 0);
        le16(directory, 0); le16(directory, 0); le16(directory, 0);
        le32(directory, crc); le32(directory, quint32(data.size())); le32(directory, quint32(data.size()));
        le16(directory, quint16(name.size())); le16(directory, 0); le16(directory, 0); le16(directory, 0);
        le16(directory, 0); le32(directory, 0); le32(directory, offset);
        directory += name;
    }
    const quint32 directoryOffset = quint32(zip.size());
    zip += directory;
    le32(zip, 0x06054b50); le16(zip, 0); le16(zip, 0);
    le16(zip, quint16(entries.size())); le16(zip, quint16(entries.size()));
    le32(zip, quint32(directory.size())); le32(zip, directoryOffset); le16(zip, 0);
    return zip;
}

// A .pptx whose slides say themselves whether they are hidden, found as the office finds them:
// through the presentation's slide list and its relationships.
inline QByteArray PptxWithHiddenSlides(int slides, const QList<int>& hidden)
{
    QByteArray list;
    QByteArray rels;
    QList<QPair<QByteArray, QByteArray>> parts;
    for (int i = 1; i <= slides; ++i) {
        const QByteArray n = QByteArray::number(i);
        list += "<p:sldId id=\"" + QByteArray::number(255 + i) + "\" r:id=\"rId" + n + "\"/>";
        // Listed in another order than the parts' names, as real decks do after slides were moved.
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/slide\" Target=\"slides/slide" + QByteArray::number(slides + 1 - i) + ".xml\"/>";
        parts.append({"ppt/slides/slide" + QByteArray::number(slides + 1 - i) + ".xml",
                      "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
                      + QByteArray(hidden.contains(i) ? " show=\"0\"" : "") + "><p:cSld><p:spTree/></p:cSld></p:sld>"});
    }
    parts.prepend({"ppt/_rels/presentation.xml.rels",
                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels
                       + "</Relationships>"});
    parts.prepend({"ppt/presentation.xml",
                   "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><p:sldIdLst>"
                       + list + "</p:sldIdLst></p:presentation>"});
    return StoredZip(parts);
}

// A presentation whose content is encrypted with a password: the manifest says so, and without
// the password the office cannot read it (the bytes are random, as the office would see them).
inline QByteArray PasswordProtectedPresentation()
{
    QByteArray secret(2048, '\0');
    for (int i = 0; i < secret.size(); ++i)
        secret[i] = char((i * 7919 + 13) & 0xFF);
    const QByteArray manifest = R"(<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
 <manifest:file-entry manifest:full-path="/" manifest:version="1.2" manifest:media-type="application/vnd.oasis.opendocument.presentation"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml" manifest:size="4000">
  <manifest:encryption-data manifest:checksum-type="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0#sha256-1k" manifest:checksum="AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=">
   <manifest:algorithm manifest:algorithm-name="http://www.w3.org/2001/04/xmlenc#aes256-cbc" manifest:initialisation-vector="AAAAAAAAAAAAAAAAAAAAAA=="/>
   <manifest:start-key-generation manifest:start-key-generation-name="http://www.w3.org/2000/09/xmldsig#sha256" manifest:key-size="32"/>
   <manifest:key-derivation manifest:key-derivation-name="PBKDF2" manifest:key-size="32" manifest:iteration-count="100000" manifest:salt="AAAAAAAAAAAAAAAAAAAAAA=="/>
  </manifest:encryption-data>
 </manifest:file-entry>
</manifest:manifest>
)";
    return StoredZip({{"mimetype", "application/vnd.oasis.opendocument.presentation"},
                      {"content.xml", secret},
                      {"META-INF/manifest.xml", manifest}});
}

} // namespace TestDecks
