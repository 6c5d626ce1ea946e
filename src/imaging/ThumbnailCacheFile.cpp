/*
 * Turns a list of thumbnails into the bytes of the cache file and back, with all numbers
 * little-endian. Both directions share the limits below: the writer leaves out entries that exceed
 * them, because the reader would refuse the whole file for a single one. Reading goes through a
 * Cursor that checks the bytes left before each step.
 */
#include "ThumbnailCacheFile.h"

#include <QtEndian>

#include <cstdint>

namespace {

constexpr char Magic[4] = {'K', 'V', 'T', 'C'};
constexpr std::uint16_t Version = 1;
constexpr std::uint32_t MaxEntries = 4096;
constexpr std::uint16_t MaxNameBytes = 1024;
constexpr std::uint32_t MaxThumbnailBytes = 1024 * 1024;

// Reads forward through the data; a read that would pass the end returns false and leaves the
// position where it was.
class Cursor {
public:
    explicit Cursor(const QByteArray& data) : m_data(data) {}

    template <typename T>
    bool Read(T* value)
    {
        // Compares with the bytes left instead of adding to m_at, so a huge count cannot overflow
        // the sum.
        if (m_data.size() - m_at < qsizetype(sizeof(T)))
            return false;
        *value = qFromLittleEndian<T>(m_data.constData() + m_at);
        m_at += sizeof(T);
        return true;
    }

    bool Bytes(qsizetype count, QByteArray* out)
    {
        if (count < 0 || m_data.size() - m_at < count)
            return false;
        *out = m_data.mid(m_at, count);
        m_at += count;
        return true;
    }

    bool AtEnd() const { return m_at == m_data.size(); }

private:
    // Only a reference: the array must outlive the cursor.
    const QByteArray& m_data;
    qsizetype m_at = 0;
};

template <typename T>
void Append(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian<T>(value, bytes);
    out.append(bytes, sizeof(T));
}

} // namespace

bool ParseThumbnailCache(const QByteArray& data, QList<CachedThumbnail>* entries)
{
    entries->clear();
    Cursor in(data);
    QByteArray magic;
    std::uint16_t version = 0;
    std::uint32_t count = 0;
    if (!in.Bytes(4, &magic) || magic != QByteArray(Magic, 4) || !in.Read(&version)
        || version != Version || !in.Read(&count) || count > MaxEntries)
        return false;
    // Collected apart from the output, so a file refused halfway leaves entries empty, not partly
    // filled.
    QList<CachedThumbnail> result;
    for (std::uint32_t i = 0; i < count; ++i) {
        CachedThumbnail entry;
        std::uint16_t nameBytes = 0;
        std::uint32_t jpegBytes = 0;
        QByteArray name;
        // A record is name length (2 bytes), name, size (8), time (8), JPEG length (4) and JPEG. A
        // 5-byte name with a 100-byte JPEG takes 127 bytes. Both lengths are checked against their
        // limits before anything is copied.
        if (!in.Read(&nameBytes) || nameBytes == 0 || nameBytes > MaxNameBytes || !in.Bytes(nameBytes, &name)
            || !in.Read(&entry.size) || !in.Read(&entry.modified) || !in.Read(&jpegBytes)
            || jpegBytes > MaxThumbnailBytes || !in.Bytes(jpegBytes, &entry.jpeg))
            return false;
        entry.name = QString::fromUtf8(name);
        if (entry.name.toUtf8() != name)   // not UTF-8: not a file we wrote
            return false;
        result.append(entry);
    }
    // Bytes after the last record mean the count does not match the content, so the file is
    // refused.
    if (!in.AtEnd())
        return false;
    *entries = result;
    return true;
}

QByteArray SerializeThumbnailCache(const QList<CachedThumbnail>& entries)
{
    QByteArray out(Magic, 4);
    Append<std::uint16_t>(out, Version);
    // The count stands before the records, so the entries are filtered first and the number
    // written is exactly the number that follows. An empty list gives 10 bytes: magic, version and
    // a zero count.
    QList<CachedThumbnail> kept;
    for (const CachedThumbnail& entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        if (!name.isEmpty() && name.size() <= MaxNameBytes && entry.jpeg.size() <= qsizetype(MaxThumbnailBytes)
            && kept.size() < qsizetype(MaxEntries))
            kept.append(entry);
    }
    Append<std::uint32_t>(out, std::uint32_t(kept.size()));
    for (const CachedThumbnail& entry : kept) {
        const QByteArray name = entry.name.toUtf8();
        Append<std::uint16_t>(out, std::uint16_t(name.size()));
        out.append(name);
        Append<qint64>(out, entry.size);
        Append<qint64>(out, entry.modified);
        Append<std::uint32_t>(out, std::uint32_t(entry.jpeg.size()));
        out.append(entry.jpeg);
    }
    return out;
}
