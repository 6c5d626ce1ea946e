#include "HeifItems.h"

#include "ByteOrder.h"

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

} // namespace

QByteArray HeifPrimaryItemType(const QByteArray& d)
{
    const std::optional<Box> meta = Find(d, 0, d.size(), "meta");
    if (!meta || VersionOf(d, *meta) < 0)
        return {};
    const qsizetype children = meta->payload + 4;
    const std::optional<Box> pitm = Find(d, children, meta->end, "pitm");
    const std::optional<Box> iinf = Find(d, children, meta->end, "iinf");
    if (!pitm || !iinf)
        return {};
    const int pitmVersion = VersionOf(d, *pitm);
    const qsizetype idBytes = pitmVersion == 0 ? 2 : 4;
    if (pitmVersion < 0 || pitm->end - pitm->payload < 4 + idBytes)
        return {};
    const quint32 primary = idBytes == 2 ? Read16(d, pitm->payload + 4, false) : Read32(d, pitm->payload + 4, false);

    const int iinfVersion = VersionOf(d, *iinf);
    const qsizetype countBytes = iinfVersion == 0 ? 2 : 4;
    if (iinfVersion < 0 || iinf->end - iinf->payload < 4 + countBytes)
        return {};
    qsizetype pos = iinf->payload + 4 + countBytes;
    while (pos < iinf->end) {
        const std::optional<Box> infe = BoxAt(d, pos, iinf->end);
        if (!infe)
            return {};
        pos = infe->end;
        const int version = VersionOf(d, *infe);
        if (infe->type != "infe" || version < 2)
            continue;   // entries before version 2 carry no item type
        const qsizetype idAt = infe->payload + 4;
        const qsizetype itemIdBytes = version == 2 ? 2 : 4;
        // item ID, protection index (2 bytes), item type (4)
        if (infe->end - idAt < itemIdBytes + 2 + 4)
            continue;
        const quint32 id = itemIdBytes == 2 ? Read16(d, idAt, false) : Read32(d, idAt, false);
        if (id == primary)
            return d.mid(idAt + itemIdBytes + 2, 4);
    }
    return {};
}
