/*
 * Turns the arguments into clean absolute paths, in the order given, without checking that the
 * files exist.
 */
#include "CommandLineFiles.h"

#include <QDir>
#include <QUrl>

QStringList CommandLineFiles(const QStringList& arguments, const QString& currentFolder)
{
    QStringList files;
    const QDir here(currentFolder);
    for (const QString& argument : arguments.mid(1)) {
        if (argument.isEmpty())
            continue;
        const QUrl url(argument);
        const QString path = argument.startsWith(QLatin1String("file://")) && url.isLocalFile() ? url.toLocalFile()
                                                                                               : argument;
        files.append(QDir::cleanPath(here.absoluteFilePath(path)));
    }
    return files;
}
