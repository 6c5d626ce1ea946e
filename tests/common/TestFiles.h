#pragma once

// Files as a test sees them: whole files read and written, and what a folder holds.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// The file's bytes; empty when it cannot be read.
inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The names of a folder's files, hidden ones included, in name order.
inline QStringList Files(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The same but for the thumbnail strip's cache, which the strip writes when it likes.
inline QStringList FilesButStripCache(const QString& folder)
{
    QStringList files = Files(folder);
    files.removeAll(QStringLiteral("thumbnail.dat"));
    return files;
}
