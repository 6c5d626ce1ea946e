/*
 * Reads named streams out of a compound file by following chains of sector numbers. Parse checks
 * the header, gathers the allocation table, reads the directory through it and last loads the mini
 * stream and its table. That order matters, since ReadChain works on the sector size and the table
 * set before it. Stream then finds an entry by name and reads it from the regular or the mini
 * sectors, depending on its size. Damaged chains give nullopt, not partial data.
 */
#include "CompoundFile.h"

#include <QtEndian>

namespace {

constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 LastRegularSector = 0xFFFFFFFA;   // numbers from here on are markers
constexpr int HeaderSize = 512;
constexpr int HeaderFatEntries = 109;
constexpr int DirectoryEntrySize = 128;
constexpr quint8 StreamObject = 2;
constexpr quint8 RootObject = 5;

const QByteArray Signature = QByteArray::fromHex("d0cf11e0a1b11ae1");

// Neither reader checks the offset: the caller makes sure that the bytes it asks for are there.
quint16 U16(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<quint16>(bytes.data() + offset);
}

quint32 U32(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.data() + offset);
}

} // namespace

std::optional<CompoundFile> CompoundFile::Parse(QByteArrayView bytes)
{
    if (bytes.size() < HeaderSize || !bytes.startsWith(Signature))
        return std::nullopt;
    CompoundFile file(bytes);
    const quint16 sectorShift = U16(bytes, 0x1E);
    const quint16 miniShift = U16(bytes, 0x20);
    if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6)
        return std::nullopt;
    file.m_sectorSize = 1u << sectorShift;
    file.m_miniSectorSize = 1u << miniShift;
    file.m_miniCutoff = U32(bytes, 0x38);
    const qint64 sectorCount = (bytes.size() - HeaderSize) / file.m_sectorSize;
    const quint32 entriesPerSector = file.m_sectorSize / 4;

    // The allocation table's own sectors: 109 in the header, then a chain of further lists.
    const quint32 fatSectors = U32(bytes, 0x2C);
    // Bounds the lists and the reserve below by the real file size, whatever count the header
    // claims.
    if (fatSectors > sectorCount)
        return std::nullopt;
    QList<quint32> fatSectorList;
    for (int i = 0; i < HeaderFatEntries && quint32(fatSectorList.size()) < fatSectors; ++i)
        fatSectorList.append(U32(bytes, 0x4C + 4 * i));
    quint32 extra = U32(bytes, 0x44);
    for (qint64 guard = 0; quint32(fatSectorList.size()) < fatSectors; ++guard) {
        if (extra >= sectorCount || guard > sectorCount)
            return std::nullopt;
        const qsizetype base = HeaderSize + qsizetype(extra) * file.m_sectorSize;
        // The last entry of a list sector is no table sector but the number of the next list. With
        // 512-byte sectors that is 127 numbers and one link, so 200 table sectors take 109 from
        // the header and 91 from the first list.
        for (quint32 i = 0; i + 1 < entriesPerSector && quint32(fatSectorList.size()) < fatSectors; ++i)
            fatSectorList.append(U32(bytes, base + 4 * i));
        extra = U32(bytes, base + 4 * (entriesPerSector - 1));
    }
    file.m_fat.reserve(qsizetype(fatSectors) * entriesPerSector);
    // The order of the list must be kept: the position of an entry in m_fat is the number of the
    // sector it describes.
    for (quint32 sector : fatSectorList) {
        if (sector >= sectorCount)
            return std::nullopt;
        const qsizetype base = HeaderSize + qsizetype(sector) * file.m_sectorSize;
        for (quint32 i = 0; i < entriesPerSector; ++i)
            file.m_fat.append(U32(bytes, base + 4 * i));
    }

    // The directory has no size of its own: its chain runs until the end marker.
    const std::optional<QByteArray> directory = file.ReadChain(U32(bytes, 0x30), 0);
    if (!directory || directory->size() < DirectoryEntrySize)
        return std::nullopt;
    Entry root;
    bool haveRoot = false;
    for (qsizetype at = 0; at + DirectoryEntrySize <= directory->size(); at += DirectoryEntrySize) {
        const QByteArrayView entry = QByteArrayView(*directory).sliced(at, DirectoryEntrySize);
        const quint16 nameBytes = U16(entry, 64);
        const quint8 type = quint8(entry[66]);
        // Storages and unused entries are skipped, so streams of all storages end up in one flat
        // list without their paths.
        if (type != StreamObject && type != RootObject)
            continue;
        // The length is in bytes and counts the closing null, hence at least 2 and even; the name
        // field holds 64. A length of 22 gives 10 characters.
        if (nameBytes < 2 || nameBytes > 64 || nameBytes % 2)
            continue;
        Entry e;
        e.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(entry.data()), nameBytes / 2 - 1);
        e.start = U32(entry, 0x74);
        e.size = qFromLittleEndian<quint64>(entry.data() + 0x78);
        if (file.m_sectorSize == 512)
            e.size &= 0xFFFFFFFFu;   // version 3 files may leave junk in the high half
        if (type == RootObject && !haveRoot) {
            root = e;
            haveRoot = true;
        } else if (type == StreamObject) {
            file.m_streams.append(e);
        }
    }
    if (!haveRoot)
        return std::nullopt;

    // Small streams live in the root's stream, in sectors of 64 bytes listed by the mini table.
    if (root.size > 0 && root.start < LastRegularSector) {
        const std::optional<QByteArray> mini = file.ReadChain(root.start, root.size);
        const std::optional<QByteArray> miniFat = file.ReadChain(U32(bytes, 0x3C), 0);
        // If either chain is broken both members stay empty and Parse still succeeds. Large
        // streams remain readable, while ReadMiniChain refuses the small ones.
        if (mini && miniFat) {
            file.m_miniStream = *mini;
            for (qsizetype i = 0; i + 4 <= miniFat->size(); i += 4)
                file.m_miniFat.append(U32(*miniFat, i));
        }
    }
    return file;
}

QStringList CompoundFile::StreamNames() const
{
    QStringList names;
    for (const Entry& entry : m_streams)
        names.append(entry.name);
    return names;
}

// The first entry with the name wins. An empty array means a stream without content; nullopt means
// no such stream or one that cannot be read.
std::optional<QByteArray> CompoundFile::Stream(const QString& name) const
{
    for (const Entry& entry : m_streams) {
        if (entry.name != name)
            continue;
        if (entry.size == 0)
            return QByteArray();
        // The cutoff itself counts as large: with 4096, a stream of 4095 bytes is in the mini
        // stream and one of 4096 in regular sectors.
        if (entry.size < m_miniCutoff)
            return ReadMiniChain(entry.start, entry.size);
        return ReadChain(entry.start, entry.size);
    }
    return std::nullopt;
}

// size 0: the whole chain, however long.
std::optional<QByteArray> CompoundFile::ReadChain(quint32 start, quint64 size) const
{
    const qint64 sectorCount = (m_bytes.size() - HeaderSize) / m_sectorSize;
    // A size beyond what the file can hold is refused before anything is copied.
    if (size > quint64(sectorCount) * m_sectorSize)
        return std::nullopt;
    QByteArray out;
    quint32 sector = start;
    // A chain visits each sector at most once; a longer one loops.
    for (qint64 visited = 0; sector != EndOfChain; ++visited) {
        // Free and other marker values fail here as well, being far above any sector number in the
        // file.
        if (sector >= sectorCount || sector >= quint32(m_fat.size()) || visited >= sectorCount)
            return std::nullopt;
        out.append(m_bytes.sliced(HeaderSize + qsizetype(sector) * m_sectorSize, m_sectorSize));
        // With a known size the walk ends once enough is read, without looking at the next link.
        if (size && quint64(out.size()) >= size)
            break;
        sector = m_fat.at(sector);
    }
    if (size) {
        // The chain ended too early; a shortened stream is not passed off as whole.
        if (quint64(out.size()) < size)
            return std::nullopt;
        // Whole sectors were copied: 1000 bytes take two of 512, and the last 24 bytes are cut
        // off.
        out.truncate(qsizetype(size));
    }
    return out;
}

std::optional<QByteArray> CompoundFile::ReadMiniChain(quint32 start, quint64 size) const
{
    const qint64 miniCount = m_miniStream.size() / m_miniSectorSize;
    if (size > quint64(miniCount) * m_miniSectorSize)
        return std::nullopt;
    QByteArray out;
    quint32 sector = start;
    // The size alone ends this walk, so an end marker met earlier is out of range and gives
    // nullopt. A stream of 100 bytes takes two sectors of 64 and is cut from 128 to 100.
    for (qint64 visited = 0; quint64(out.size()) < size; ++visited) {
        if (sector >= miniCount || sector >= quint32(m_miniFat.size()) || visited >= miniCount)
            return std::nullopt;
        out.append(QByteArrayView(m_miniStream).sliced(qsizetype(sector) * m_miniSectorSize, m_miniSectorSize));
        sector = m_miniFat.at(sector);
    }
    out.truncate(qsizetype(size));
    return out;
}
