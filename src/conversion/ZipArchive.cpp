/*
 * Takes a ZIP package apart in memory. Parse searches back from the end for the end record,
 * follows it to the central directory and lists the entries found there; Read and PackedMember
 * look members up in that list. Both get the packed bytes through PackedData, which Read then
 * unpacks and PackedMember hands on as they are. The archive keeps only a view, so the parsed
 * bytes must outlive it and the spans it gives out.
 */
#include "ZipArchive.h"

#include <QtEndian>

#include <zlib.h>

namespace {

constexpr quint32 EndSignature = 0x06054b50;
constexpr quint32 CentralSignature = 0x02014b50;
constexpr quint32 LocalSignature = 0x04034b50;
constexpr int EndSize = 22;
constexpr int CentralSize = 46;
constexpr int LocalSize = 30;
constexpr int MaxCommentSize = 0xFFFF;
constexpr quint16 Stored = 0;
constexpr quint16 Deflated = 8;
constexpr quint16 EncryptedFlag = 0x1;

// Neither this nor U32 checks bounds: the caller first makes sure that the bytes read lie inside
// the view.
quint16 U16(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<quint16>(bytes.data() + offset);
}

quint32 U32(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.data() + offset);
}

// Unpacks in one call into a buffer of exactly size bytes: a stream that holds more cannot finish,
// and one that holds less fails the total_out comparison. Both give nothing.
std::optional<QByteArray> Inflate(QByteArrayView packed, qint64 size)
{
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    z_stream stream{};
    // Negative window bits select raw deflate, the form ZIP members have, without a zlib header.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_FINISH);
    const bool whole = result == Z_STREAM_END && stream.total_out == uLong(size);
    inflateEnd(&stream);
    if (!whole)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<ZipArchive> ZipArchive::Parse(QByteArrayView bytes)
{
    if (bytes.size() < EndSize)
        return std::nullopt;
    // The end record sits at the end, behind a comment of up to 64 KiB. Bytes may follow it (a
    // download or a tool that pads the file): the office reads such a package, so the last record
    // whose comment and central directory fit is the one, as it is for the office.
    qsizetype end = -1;
    const qsizetype lowest = std::max<qsizetype>(0, bytes.size() - EndSize - MaxCommentSize);
    for (qsizetype at = bytes.size() - EndSize; at >= lowest; --at) {
        // The sum is taken in 64 bits so that two large 32-bit fields cannot wrap round. A
        // directory ending at or before this record also keeps the entry reads below inside the
        // bytes.
        if (U32(bytes, at) == EndSignature && at + EndSize + U16(bytes, at + 20) <= bytes.size()
            && quint64(U32(bytes, at + 16)) + U32(bytes, at + 12) <= quint64(at)) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return std::nullopt;
    const quint16 count = U16(bytes, end + 10);
    const quint32 directorySize = U32(bytes, end + 12);
    const quint32 directoryOffset = U32(bytes, end + 16);

    ZipArchive archive(bytes);
    qsizetype at = directoryOffset;
    const qsizetype directoryEnd = qsizetype(directoryOffset) + directorySize;
    for (int i = 0; i < count; ++i) {
        if (at + CentralSize > directoryEnd || U32(bytes, at) != CentralSignature)
            return std::nullopt;
        const quint16 nameLength = U16(bytes, at + 28);
        // Name, extra field and entry comment follow the fixed part: with an 8-byte name and the
        // other two empty, the next entry starts 46 + 8 = 54 bytes on.
        const qsizetype next = at + CentralSize + nameLength + U16(bytes, at + 30) + U16(bytes, at + 32);
        if (next > directoryEnd)
            return std::nullopt;
        Member member;
        member.flags = U16(bytes, at + 8);
        member.method = U16(bytes, at + 10);
        member.crc = U32(bytes, at + 16);
        member.packedSize = U32(bytes, at + 20);
        member.size = U32(bytes, at + 24);
        member.localHeader = U32(bytes, at + 42);
        member.rawName = bytes.sliced(at + CentralSize, nameLength).toByteArray();
        member.name = QString::fromUtf8(member.rawName);
        archive.m_members.append(member);
        at = next;
    }
    return archive;
}

QStringList ZipArchive::Names() const
{
    QStringList names;
    for (const Member& member : m_members)
        names.append(member.name);
    return names;
}

std::optional<QByteArray> ZipArchive::Read(const QString& name, qint64 maxSize) const
{
    // The first member of that name decides; when it cannot be read, a later one is not tried.
    for (const Member& member : m_members) {
        if (member.name != name)
            continue;
        if ((member.flags & EncryptedFlag) || member.size > maxSize)
            return std::nullopt;
        const std::optional<QByteArrayView> found = PackedData(member);
        if (!found)
            return std::nullopt;
        const QByteArrayView packed = *found;
        if (member.method == Stored)
            return member.packedSize == member.size ? std::optional<QByteArray>(packed.toByteArray()) : std::nullopt;
        if (member.method == Deflated)
            return member.size == 0 ? std::optional<QByteArray>(QByteArray()) : Inflate(packed, member.size);
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QByteArrayView> ZipArchive::PackedData(const Member& member) const
{
    const qsizetype local = member.localHeader;
    if (qint64(local) + LocalSize > m_bytes.size() || U32(m_bytes, local) != LocalSignature)
        return std::nullopt;
    // The lengths are read from the local header, whose extra field may differ from the
    // directory's. A header at 0 with an 8-byte name and no extra field puts the data at 38.
    const qint64 data = qint64(local) + LocalSize + U16(m_bytes, local + 26) + U16(m_bytes, local + 28);
    if (data + qint64(member.packedSize) > m_bytes.size())
        return std::nullopt;
    return m_bytes.sliced(qsizetype(data), member.packedSize);
}

// Method and encryption are not checked, so a member that Read refuses can still be returned here.
std::optional<ZipArchive::Packed> ZipArchive::PackedMember(int index) const
{
    if (index < 0 || index >= m_members.size())
        return std::nullopt;
    const Member& member = m_members.at(index);
    const std::optional<QByteArrayView> data = PackedData(member);
    if (!data)
        return std::nullopt;
    return Packed{member.rawName, member.flags, member.method, member.crc, member.size, *data};
}
