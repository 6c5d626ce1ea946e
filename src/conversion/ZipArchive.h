#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// Reads the member names of a ZIP package (.pptx, .odp) from its central directory, and the
// bytes of a member that is stored or deflated. Every offset is checked against the file's
// bytes; a member is inflated only up to a limit the caller sets.
class ZipArchive {
public:
    static std::optional<ZipArchive> Parse(QByteArrayView bytes);

    QStringList Names() const;
    // Nothing when the member is missing, damaged, encrypted, packed another way, or larger
    // than maxSize once unpacked.
    std::optional<QByteArray> Read(const QString& name, qint64 maxSize) const;

    // A member as it is stored, for writing the package again: its name's own bytes, how it is
    // packed and the packed bytes (inside the parsed bytes).
    struct Packed {
        QByteArray name;
        quint16 flags = 0;
        quint16 method = 0;
        quint32 crc = 0;
        quint32 size = 0;
        QByteArrayView data;
    };
    int Count() const { return int(m_members.size()); }
    // Nothing when the member's local header or data lie outside the bytes.
    std::optional<Packed> PackedMember(int index) const;

private:
    struct Member {
        QString name;
        QByteArray rawName;
        quint32 crc = 0;
        quint16 flags = 0;
        quint16 method = 0;
        quint32 packedSize = 0;
        quint32 size = 0;
        quint32 localHeader = 0;
    };

    explicit ZipArchive(QByteArrayView bytes) : m_bytes(bytes) {}
    std::optional<QByteArrayView> PackedData(const Member& member) const;

    QByteArrayView m_bytes;
    QList<Member> m_members;
};
