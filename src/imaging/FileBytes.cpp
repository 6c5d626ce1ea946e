/*
 * Reads a whole file into the caller's array, checking its size before reading and turning a
 * failed allocation into a result code.
 */
#include "FileBytes.h"

#include <QFile>

#include <new>

FileRead ReadFileBytes(const QString& path, QByteArray* data, qint64 maxSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxSize)
        return FileRead::Failed;
    try {
        *data = file.readAll();
    } catch (const std::bad_alloc&) {
        data->clear();
        return FileRead::OutOfMemory;
    }
    return file.error() == QFileDevice::NoError ? FileRead::Ok : FileRead::Failed;
}
