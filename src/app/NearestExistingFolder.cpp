/*
 * Shortens the cleaned path from its end until a folder is found, so "/a/b/c" may give "/a".
 */
#include "NearestExistingFolder.h"

#include <QDir>
#include <QFileInfo>

QString NearestExistingFolder(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return QDir::homePath();
    QString folder = QDir::cleanPath(path);
    while (!QFileInfo(folder).isDir()) {
        const qsizetype slash = folder.lastIndexOf(u'/');
        // No parent but the root is left.
        if (slash <= 0)
            return QStringLiteral("/");
        folder.truncate(slash);
    }
    return folder;
}
