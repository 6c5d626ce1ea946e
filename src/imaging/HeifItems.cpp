#include "HeifItems.h"

#include "Av1SequenceHeader.h"
#include "ByteOrder.h"
#include "HevcSequenceHeader.h"

#include <QHash>
#include <QList>
#include <QSize>

#include <algorithm>
#include <optional>

namespace {

// One box of an ISO base media file: its type and where its payload lies in the file.
struct Box {
    QByteArray type;
    qsizetype payload = 0;   // first byte after the header
    qsizetype end = 0;       // one past the last byte
};

// The box at pos, which must end within [pos, end); nothing when its header or size does not fit.
std::optional<Box> BoxAt(const QByteArray& d, qsizetype pos, qsizetype end)
{
    if (end - pos < 8)
        return std::nullopt;
    quint64 size = Read32(d, pos, false);
    Box box;
    box.type = d.mid(pos + 4, 4);
    box.payload = pos + 8;
    if (size == 1) {
        if (end - pos < 16)
            return std::nullopt;
        size = quint64(Read32(d, pos + 8, false)) << 32 | Read32(d, pos + 12, false);
        box.payload = pos + 16;
    } else if (size == 0) {
        size = quint64(end - pos);   // to the end of what holds it
    }
    if (size < quint64(box.payload - pos) || size > quint64(end - pos))
        return std::nullopt;
    box.end = pos + qsizetype(size);
    return box;
}

// The first box of this type among the boxes in [pos, end).
std::optional<Box> Find(const QByteArray& d, qsizetype pos, qsizetype end, const char* type)
{
    while (pos < end) {
        const std::optional<Box> box = BoxAt(d, pos, end);
        if (!box)
            return std::nullopt;
        if (box->type == type)
            return box;
        pos = box->end;
    }
    return std::nullopt;
}

// A full box starts with its version (one byte) and flags (three).
int VersionOf(const QByteArray& d, const Box& box)
{
    return box.end - box.payload >= 4 ? uchar(d[box.payload]) : -1;
}

// Big-endian numbers of 0 to 8 bytes from [at, end); once one does not fit, it reads zeros and
// is no longer ok.
class Fields {
public:
    Fields(const QByteArray& d, qsizetype at, qsizetype end) : m_d(d), m_at(at), m_end(end) {}
    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_at >= m_end; }
    qsizetype At() const { return m_at; }
    quint64 Take(int bytes)
    {
        if (!m_ok || bytes < 0 || bytes > 8 || m_end - m_at < bytes) {
            m_ok = false;
            return 0;
        }
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i)
            v = v << 8 | uchar(m_d[m_at++]);
        return v;
    }
    bool Skip(qsizetype bytes)
    {
        if (!m_ok || bytes < 0 || m_end - m_at < bytes)
            m_ok = false;
        else
            m_at += bytes;
        return m_ok;
    }

private:
    const QByteArray& m_d;
    qsizetype m_at;
    qsizetype m_end;
    bool m_ok = true;
};

// The boxes of the meta box that describe its items; each may be missing.
struct Meta {
    std::optional<Box> pitm, iinf, iref, ipco, ipma, iloc, idat;
};

std::optional<Meta> MetaOf(const QByteArray& d)
{
    const std::optional<Box> meta = Find(d, 0, d.size(), "meta");
    if (!meta || VersionOf(d, *meta) < 0)
        return std::nullopt;
    const qsizetype children = meta->payload + 4;
    Meta m;
    m.pitm = Find(d, children, meta->end, "pitm");
    m.iinf = Find(d, children, meta->end, "iinf");
    m.iref = Find(d, children, meta->end, "iref");
    m.iloc = Find(d, children, meta->end, "iloc");
    m.idat = Find(d, children, meta->end, "idat");
    if (const std::optional<Box> iprp = Find(d, children, meta->end, "iprp")) {
        m.ipco = Find(d, iprp->payload, iprp->end, "ipco");
        m.ipma = Find(d, iprp->payload, iprp->end, "ipma");
    }
    return m;
}

std::optional<quint32> PrimaryId(const QByteArray& d, const Meta& meta)
{
    if (!meta.pitm)
        return std::nullopt;
    const int version = VersionOf(d, *meta.pitm);
    Fields f(d, meta.pitm->payload + 4, meta.pitm->end);
    const quint32 id = quint32(f.Take(version == 0 ? 2 : 4));
    if (version < 0 || !f.Ok())
        return std::nullopt;
    return id;
}

// Each item's type, by its ID; empty when the entries do not hold together.
QHash<quint32, QByteArray> ItemTypes(const QByteArray& d, const Meta& meta)
{
    QHash<quint32, QByteArray> types;
    if (!meta.iinf)
        return types;
    const int iinfVersion = VersionOf(d, *meta.iinf);
    const qsizetype countBytes = iinfVersion == 0 ? 2 : 4;
    if (iinfVersion < 0 || meta.iinf->end - meta.iinf->payload < 4 + countBytes)
        return types;
    qsizetype pos = meta.iinf->payload + 4 + countBytes;
    while (pos < meta.iinf->end) {
        const std::optional<Box> infe = BoxAt(d, pos, meta.iinf->end);
        if (!infe)
            return {};
        pos = infe->end;
        const int version = VersionOf(d, *infe);
        if (infe->type != "infe" || version < 2)
            continue;   // entries before version 2 carry no item type
        // item ID, protection index (2 bytes), item type (4)
        Fields f(d, infe->payload + 4, infe->end);
        const quint32 id = quint32(f.Take(version == 2 ? 2 : 4));
        f.Take(2);
        const qsizetype typeAt = f.At();
        f.Take(4);
        if (f.Ok() && !types.contains(id))
            types.insert(id, d.mid(typeAt, 4));
    }
    return types;
}

// The items the given one is derived from ("dimg": a grid's tiles), in order.
QList<quint32> DerivedFrom(const QByteArray& d, const Meta& meta, quint32 from)
{
    if (!meta.iref)
        return {};
    const int version = VersionOf(d, *meta.iref);
    if (version < 0 || version > 1)
        return {};
    const int idBytes = version == 0 ? 2 : 4;
    qsizetype pos = meta.iref->payload + 4;
    while (pos < meta.iref->end) {
        const std::optional<Box> reference = BoxAt(d, pos, meta.iref->end);
        if (!reference)
            return {};
        pos = reference->end;
        Fields f(d, reference->payload, reference->end);
        if (reference->type != "dimg" || f.Take(idBytes) != from || !f.Ok())
            continue;
        const int count = int(f.Take(2));
        QList<quint32> ids;
        for (int i = 0; i < count && f.Ok(); ++i)
            ids.append(quint32(f.Take(idBytes)));
        return f.Ok() ? ids : QList<quint32>();
    }
    return {};
}

// The property boxes, in order (associations count them from 1).
QList<Box> Properties(const QByteArray& d, const Meta& meta)
{
    QList<Box> boxes;
    if (!meta.ipco)
        return boxes;
    qsizetype pos = meta.ipco->payload;
    while (pos < meta.ipco->end) {
        const std::optional<Box> box = BoxAt(d, pos, meta.ipco->end);
        if (!box)
            return {};
        boxes.append(*box);
        pos = box->end;
    }
    return boxes;
}

// The indexes of each item's properties, by item ID.
QHash<quint32, QList<int>> Associations(const QByteArray& d, const Meta& meta)
{
    QHash<quint32, QList<int>> associations;
    if (!meta.ipma)
        return associations;
    const int version = VersionOf(d, *meta.ipma);
    if (version < 0)
        return associations;
    const bool wideIndexes = (uchar(d[meta.ipma->payload + 3]) & 1) != 0;
    Fields f(d, meta.ipma->payload + 4, meta.ipma->end);
    const quint64 count = f.Take(4);
    for (quint64 i = 0; i < count && f.Ok() && !f.AtEnd(); ++i) {
        const quint32 id = quint32(f.Take(version < 1 ? 2 : 4));
        const int n = int(f.Take(1));
        QList<int>& indexes = associations[id];
        for (int j = 0; j < n && f.Ok(); ++j)
            indexes.append(int(f.Take(wideIndexes ? 2 : 1) & (wideIndexes ? 0x7FFF : 0x7F)));
    }
    return f.Ok() ? associations : QHash<quint32, QList<int>>();
}

// Where each item's data starts: its first extent, in the file or in idat.
struct Extent {
    qsizetype from = 0;
    qsizetype end = 0;
};

QHash<quint32, Extent> FirstExtents(const QByteArray& d, const Meta& meta)
{
    QHash<quint32, Extent> extents;
    if (!meta.iloc)
        return extents;
    const int version = VersionOf(d, *meta.iloc);
    if (version < 0 || version > 2)
        return extents;
    Fields f(d, meta.iloc->payload + 4, meta.iloc->end);
    const int sizes = int(f.Take(1));
    const int moreSizes = int(f.Take(1));
    const int offsetBytes = sizes >> 4;
    const int lengthBytes = sizes & 0x0F;
    const int baseBytes = moreSizes >> 4;
    const int indexBytes = version >= 1 ? moreSizes & 0x0F : 0;
    for (const int bytes : {offsetBytes, lengthBytes, baseBytes, indexBytes}) {
        if (bytes != 0 && bytes != 4 && bytes != 8)
            return extents;
    }
    const quint64 count = f.Take(version < 2 ? 2 : 4);
    for (quint64 i = 0; i < count && f.Ok() && !f.AtEnd(); ++i) {
        const quint32 id = quint32(f.Take(version < 2 ? 2 : 4));
        const int method = version >= 1 ? int(f.Take(2) & 0x0F) : 0;
        const quint64 reference = f.Take(2);
        const quint64 base = f.Take(baseBytes);
        const int extentCount = int(f.Take(2));
        Extent first;
        bool known = false;
        for (int e = 0; e < extentCount && f.Ok(); ++e) {
            f.Take(indexBytes);
            const quint64 offset = f.Take(offsetBytes);
            const quint64 length = f.Take(lengthBytes);
            if (e > 0 || reference != 0 || (method != 0 && method != 1) || (method == 1 && !meta.idat))
                continue;   // in another file or another item: not read here
            const qsizetype start = method == 0 ? 0 : meta.idat->payload;
            const qsizetype end = method == 0 ? d.size() : meta.idat->end;
            const quint64 room = quint64(end - start);
            if (base > room || offset > room - base)
                continue;
            first.from = start + qsizetype(base + offset);
            first.end = length == 0 || length > quint64(end - first.from) ? end : first.from + qsizetype(length);
            known = true;
        }
        if (known && !extents.contains(id))
            extents.insert(id, first);
    }
    return extents;
}

// A sequence header comes first in a picture's data and in av1C's OBUs: no need to look further.
constexpr qsizetype MostBytesBeforeSequenceHeader = 4096;

// The pictures' coded size from the sequence parameter set among an hvcC's NAL units, which
// follow 22 bytes of settings in arrays of one unit type each.
QSize HevcConfigCodedSize(const QByteArray& d, const Box& hvcC)
{
    Fields f(d, hvcC.payload + 22, hvcC.end);
    const int arrays = int(f.Take(1));
    for (int i = 0; i < arrays && f.Ok(); ++i) {
        f.Take(1);   // completeness, unit type
        const int units = int(f.Take(2));
        for (int u = 0; u < units && f.Ok(); ++u) {
            const qsizetype length = qsizetype(f.Take(2));
            const qsizetype at = f.At();
            if (!f.Skip(length))
                return {};
            const QSize size = HevcPictureSize(reinterpret_cast<const uint8_t*>(d.constData()) + at, size_t(length));
            if (size.isValid())
                return size;
        }
    }
    return {};
}

} // namespace

QByteArray HeifPrimaryItemType(const QByteArray& d)
{
    const std::optional<Meta> meta = MetaOf(d);
    if (!meta)
        return {};
    const std::optional<quint32> primary = PrimaryId(d, *meta);
    if (!primary)
        return {};
    return ItemTypes(d, *meta).value(*primary);
}

bool HeifHasAv1Items(const QByteArray& d)
{
    const std::optional<Meta> meta = MetaOf(d);
    if (!meta)
        return false;
    const QHash<quint32, QByteArray> types = ItemTypes(d, *meta);
    return std::any_of(types.cbegin(), types.cend(), [](const QByteArray& type) { return type == "av01"; });
}

bool HeifGridTilesCodedSmaller(const QByteArray& d)
{
    const std::optional<Meta> meta = MetaOf(d);
    if (!meta)
        return false;
    const std::optional<quint32> primary = PrimaryId(d, *meta);
    if (!primary)
        return false;
    const QHash<quint32, QByteArray> types = ItemTypes(d, *meta);
    if (types.value(*primary) != "grid")
        return false;
    const QList<Box> properties = Properties(d, *meta);
    const QHash<quint32, QList<int>> associations = Associations(d, *meta);
    QHash<quint32, Extent> extents;
    bool extentsRead = false;
    // Tiles may share their data or their configuration: each is read once.
    QHash<qsizetype, QSize> av1At;
    const auto av1Size = [&](qsizetype from, qsizetype end) {
        const auto known = av1At.constFind(from);
        if (known != av1At.constEnd())
            return *known;
        const qsizetype length = std::min(end - from, MostBytesBeforeSequenceHeader);
        const QSize size = Av1MostCodedSize(QByteArray::fromRawData(d.constData() + from, length));
        av1At.insert(from, size);
        return size;
    };
    QHash<int, QSize> hevcOf;   // by property index
    for (const quint32 tile : DerivedFrom(d, *meta, *primary)) {
        const QByteArray type = types.value(tile);
        const bool av1 = type == "av01";
        if (!av1 && type != "hvc1")
            continue;
        QSize declared;
        QSize coded;
        for (const int index : associations.value(tile)) {
            if (index < 1 || index > properties.size())
                continue;
            const Box& property = properties[index - 1];
            if (property.type == "ispe" && !declared.isValid()) {
                Fields f(d, property.payload + 4, property.end);
                const quint64 width = f.Take(4);
                const quint64 height = f.Take(4);
                if (f.Ok() && width > 0 && height > 0 && width <= 65536 && height <= 65536)
                    declared = QSize(int(width), int(height));
            } else if (av1 && property.type == "av1C" && !coded.isValid() && property.end - property.payload > 4) {
                // Four bytes of settings, then the configuration OBUs, which may hold the sequence header.
                coded = av1Size(property.payload + 4, property.end);
            } else if (!av1 && property.type == "hvcC" && !coded.isValid()) {
                if (!hevcOf.contains(index))
                    hevcOf.insert(index, HevcConfigCodedSize(d, property));
                coded = hevcOf.value(index);
            }
        }
        if (!declared.isValid())
            continue;
        if (av1 && !coded.isValid()) {
            if (!extentsRead) {
                extents = FirstExtents(d, *meta);
                extentsRead = true;
            }
            const auto extent = extents.constFind(tile);
            if (extent == extents.constEnd())
                continue;
            coded = av1Size(extent->from, extent->end);
        }
        if (coded.isValid() && (coded.width() < declared.width() || coded.height() < declared.height()))
            return true;
    }
    return false;
}
