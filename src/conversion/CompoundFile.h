#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// Reads the streams of a compound file, the container of the older office formats (.ppt, and
// the wrapper of password-protected .pptx files). Every offset and chain is checked against the
// file's bytes; a damaged file gives no streams, never a read outside them.
class CompoundFile {
public:
    // Nothing when bytes do not hold a compound file's header and directory.
    static std::optional<CompoundFile> Parse(QByteArrayView bytes);

    // The names of the streams in the directory, in directory order.
    QStringList StreamNames() const;
    // A stream's bytes; nothing when it is missing or its sector chain is damaged.
    std::optional<QByteArray> Stream(const QString& name) const;

private:
    struct Entry {
        QString name;
        quint32 start = 0;
        quint64 size = 0;
    };

    explicit CompoundFile(QByteArrayView bytes) : m_bytes(bytes) {}
    std::optional<QByteArray> ReadChain(quint32 start, quint64 size) const;
    std::optional<QByteArray> ReadMiniChain(quint32 start, quint64 size) const;

    QByteArrayView m_bytes;
    quint32 m_sectorSize = 512;
    quint32 m_miniSectorSize = 64;
    quint32 m_miniCutoff = 4096;
    QList<quint32> m_fat;
    QList<quint32> m_miniFat;
    QByteArray m_miniStream;
    QList<Entry> m_streams;
};
