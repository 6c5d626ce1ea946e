#include "SvgLinkGuard.h"

#include "ZipArchive.h"
#include "app/InputFile.h"
#include "app/SafeFileWriter.h"

#include <QList>
#include <QtEndian>

#include <cerrno>
#include <zlib.h>

namespace {

constexpr qint64 kMaxPicture = 64 * 1024 * 1024;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether an href value stays inside the picture.
bool StaysInside(QByteArrayView value)
{
    qsizetype start = 0;
    while (start < value.size() && IsSpace(value.at(start)))
        ++start;
    const QByteArrayView trimmed = value.sliced(start);
    return trimmed.startsWith('#') || (trimmed.size() >= 5 && trimmed.first(5).toByteArray().toLower() == "data:");
}

// The end of a <!DOCTYPE ...> declaration starting at start (one past its '>'), or -1.
qsizetype DoctypeEnd(QByteArrayView svg, qsizetype start)
{
    bool inSubset = false;
    char quote = 0;
    for (qsizetype at = start + 9; at < svg.size(); ++at) {
        const char c = svg.at(at);
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            inSubset = true;
        } else if (c == ']') {
            inSubset = false;
        } else if (c == '>' && !inSubset) {
            return at + 1;
        }
    }
    return -1;
}

bool LooksLikeSvg(QByteArrayView bytes)
{
    return bytes.first(std::min<qsizetype>(bytes.size(), 4096)).contains(QByteArrayView("<svg"));
}

std::optional<QByteArray> Gunzip(QByteArrayView packed)
{
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    QByteArray out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = uInt(packed.size());
    char chunk[65536];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
        if (out.size() > kMaxPicture || (result == Z_BUF_ERROR && stream.avail_in == 0))
            break;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    return out;
}

// A picture member's bytes made safe: nothing when it needs no change. A picture that cannot be
// read to be looked at is replaced by an empty one: the office would read it otherwise.
std::optional<QByteArray> SafePicture(const QString& name, const std::optional<QByteArray>& bytes)
{
    static const QByteArray empty = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    if (!bytes)
        return empty;
    QByteArray svg = *bytes;
    if (name.endsWith(QStringLiteral(".svgz"), Qt::CaseInsensitive) || svg.startsWith("\x1f\x8b")) {
        const std::optional<QByteArray> unpacked = Gunzip(svg);
        if (!unpacked)
            return empty;
        svg = *unpacked;
        bool changed = false;
        const QByteArray safe = WithoutSvgLinks(svg, &changed);
        // Handed on unpacked: the office tells an SVG by its content.
        return changed ? std::optional<QByteArray>(safe) : std::nullopt;
    }
    bool changed = false;
    const QByteArray safe = WithoutSvgLinks(svg, &changed);
    return changed ? std::optional<QByteArray>(safe) : std::nullopt;
}

void Le16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xFF)).append(char(value >> 8));
}

void Le32(QByteArray& out, quint32 value)
{
    Le16(out, quint16(value & 0xFFFF));
    Le16(out, quint16(value >> 16));
}

struct OutMember {
    ZipArchive::Packed packed;
    QByteArray replaced;   // when set, stored as it is instead of packed.data
    bool isReplaced = false;
};

// The package written again, member by member in its order, each as it was packed but those
// replaced (stored). Nothing when it would not fit the plain format.
std::optional<QByteArray> WritePackage(const QList<OutMember>& members)
{
    if (members.size() > 0xFFFF)
        return std::nullopt;
    QByteArray out;
    QByteArray directory;
    for (const OutMember& member : members) {
        const quint32 offset = quint32(out.size());
        if (qint64(out.size()) > 0xFFFFFFFFLL - member.packed.data.size() - 1024)
            return std::nullopt;
        const QByteArrayView data = member.isReplaced ? QByteArrayView(member.replaced) : member.packed.data;
        const quint16 method = member.isReplaced ? 0 : member.packed.method;
        const quint32 crc = member.isReplaced
            ? quint32(crc32(0, reinterpret_cast<const Bytef*>(member.replaced.constData()), uInt(member.replaced.size())))
            : member.packed.crc;
        const quint32 size = member.isReplaced ? quint32(member.replaced.size()) : member.packed.size;
        // Sizes are in the header now: no data descriptor follows.
        const quint16 flags = member.packed.flags & ~quint16(0x8);
        const QByteArray& name = member.packed.name;
        Le32(out, 0x04034b50);
        Le16(out, 20);
        Le16(out, flags);
        Le16(out, method);
        Le16(out, 0);
        Le16(out, 0x21);
        Le32(out, crc);
        Le32(out, quint32(data.size()));
        Le32(out, size);
        Le16(out, quint16(name.size()));
        Le16(out, 0);
        out += name;
        out.append(data.data(), data.size());
        Le32(directory, 0x02014b50);
        Le16(directory, 20);
        Le16(directory, 20);
        Le16(directory, flags);
        Le16(directory, method);
        Le16(directory, 0);
        Le16(directory, 0x21);
        Le32(directory, crc);
        Le32(directory, quint32(data.size()));
        Le32(directory, size);
        Le16(directory, quint16(name.size()));
        for (int i = 0; i < 4; ++i)
            Le16(directory, 0);
        Le32(directory, 0);
        Le32(directory, offset);
        directory += name;
    }
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    Le32(out, 0x06054b50);
    Le16(out, 0);
    Le16(out, 0);
    Le16(out, quint16(members.size()));
    Le16(out, quint16(members.size()));
    Le32(out, quint32(directory.size()));
    Le32(out, directoryOffset);
    Le16(out, 0);
    return out;
}

std::optional<QByteArray> PackageWithoutSvgLinks(const ZipArchive& package)
{
    QList<OutMember> members;
    bool anyReplaced = false;
    for (int i = 0; i < package.Count(); ++i) {
        const std::optional<ZipArchive::Packed> packed = package.PackedMember(i);
        if (!packed)
            return std::nullopt;
        OutMember member{*packed, {}, false};
        const QString name = QString::fromUtf8(packed->name);
        const bool picture = name.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)
            || name.endsWith(QStringLiteral(".svgz"), Qt::CaseInsensitive);
        if (picture) {
            const std::optional<QByteArray> safe = SafePicture(name, package.Read(name, kMaxPicture));
            if (safe) {
                member.replaced = *safe;
                member.isReplaced = true;
                anyReplaced = true;
            }
        }
        members.append(member);
    }
    if (!anyReplaced)
        return std::nullopt;
    return WritePackage(members);
}

// A flat ODF file holds its pictures in base64 inside <office:binary-data>.
std::optional<QByteArray> FlatWithoutSvgLinks(QByteArrayView flat)
{
    static const QByteArrayView open(":binary-data>");
    static const QByteArrayView close("</");
    QByteArray out;
    qsizetype copied = 0;
    qsizetype at = 0;
    bool anyReplaced = false;
    while ((at = flat.indexOf(open, at)) >= 0) {
        const qsizetype start = at + open.size();
        const qsizetype end = flat.indexOf(close, start);
        if (end < 0)
            break;
        const QByteArray decoded = QByteArray::fromBase64(flat.sliced(start, end - start).toByteArray());
        at = end;
        if (!LooksLikeSvg(decoded) && !decoded.startsWith("\x1f\x8b"))
            continue;
        const std::optional<QByteArray> safe = SafePicture(QString(), decoded);
        if (!safe)
            continue;
        out.append(flat.sliced(copied, start - copied).data(), start - copied);
        out += safe->toBase64();
        copied = end;
        anyReplaced = true;
    }
    if (!anyReplaced)
        return std::nullopt;
    out.append(flat.sliced(copied).data(), flat.size() - copied);
    return out;
}

QByteArray OnePass(QByteArrayView svg, bool* changed)
{
    *changed = false;
    QByteArray out;
    out.reserve(svg.size());
    qsizetype at = 0;
    while (at < svg.size()) {
        if (svg.sliced(at).startsWith(QByteArrayView("<!DOCTYPE"))) {
            const qsizetype end = DoctypeEnd(svg, at);
            *changed = true;
            if (end < 0)
                break;   // the rest is the declaration: nothing of it is kept
            // A space in its place: what stood around it must not join into a new one.
            out.append(' ');
            at = end;
            continue;
        }
        // An attribute whose name ends in "href" (href, xlink:href, any prefix), as the office
        // will read it: after what is written so far.
        if (svg.sliced(at).startsWith(QByteArrayView("href")) && !out.isEmpty()
            && (IsSpace(out.back()) || out.back() == ':')) {
            qsizetype next = at + 4;
            while (next < svg.size() && IsSpace(svg.at(next)))
                ++next;
            if (next < svg.size() && svg.at(next) == '=') {
                ++next;
                while (next < svg.size() && IsSpace(svg.at(next)))
                    ++next;
                if (next < svg.size() && (svg.at(next) == '"' || svg.at(next) == '\'')) {
                    const char quote = svg.at(next);
                    const qsizetype valueEnd = svg.indexOf(quote, next + 1);
                    const qsizetype stop = valueEnd < 0 ? svg.size() : valueEnd;
                    const QByteArrayView value = svg.sliced(next + 1, stop - next - 1);
                    if (!StaysInside(value)) {
                        out.append(svg.sliced(at, next + 1 - at).data(), next + 1 - at);
                        out.append('#');
                        out.append(quote);
                        *changed = true;
                        at = valueEnd < 0 ? svg.size() : valueEnd + 1;
                        continue;
                    }
                }
            }
        }
        out.append(svg.at(at));
        ++at;
    }
    return *changed ? out : svg.toByteArray();
}

} // namespace

QByteArray WithoutSvgLinks(QByteArrayView svg, bool* changed)
{
    // What one pass removes may bring together what it would have changed (a declaration
    // between an attribute and its value): passes until nothing changes, a few at most.
    QByteArray current = OnePass(svg, changed);
    bool again = *changed;
    for (int pass = 0; again && pass < 8; ++pass)
        current = OnePass(current, &again);
    if (again)
        return QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    return current;
}

std::optional<QByteArray> DeckWithoutSvgLinks(QByteArrayView deck)
{
    if (deck.startsWith("PK")) {
        const std::optional<ZipArchive> package = ZipArchive::Parse(deck);
        return package ? PackageWithoutSvgLinks(*package) : std::nullopt;
    }
    if (deck.startsWith("<?xml") || deck.startsWith("\xEF\xBB\xBF<?xml"))
        return FlatWithoutSvgLinks(deck);
    return std::nullopt;
}

bool CopyDeckWithoutSvgLinks(const QString& source, const QString& target, int* error)
{
    std::optional<QByteArray> rewritten;
    bool read = false;
    bool unreadablePackage = false;
    UseMappedInputFile(source, [&](QByteArrayView bytes) {
        read = true;
        // A package whose pictures cannot be looked at is not handed on: the office may read
        // what this reader cannot, and would then follow their links.
        unreadablePackage = bytes.startsWith("PK") && !ZipArchive::Parse(bytes);
        if (!unreadablePackage)
            rewritten = DeckWithoutSvgLinks(bytes);
    });
    if (unreadablePackage) {
        if (error)
            *error = 0;
        return false;
    }
    if (!read || !rewritten)
        return CopyFileSafely(source, target, error);
    return WriteFileSafely(target, *rewritten, error);
}
