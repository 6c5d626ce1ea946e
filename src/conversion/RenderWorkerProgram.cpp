/*
 * Finds the render workers' programs and the office's library folder on disk, answering with an
 * empty string when a file is not there.
 */
#include "RenderWorkerProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace {

std::mutex g_mutex;
QString g_folder;
bool g_set = false;

} // namespace

QString RenderWorkerProgram(const QString& name)
{
    QString folder;
    {
        std::lock_guard lock(g_mutex);
        // g_set keeps a folder set to empty apart from one never set: only the latter falls back
        // to the application's own.
        folder = g_set ? g_folder : QCoreApplication::applicationDirPath();
    }
    if (folder.isEmpty())
        return QString();
    const QFileInfo beside(QDir(folder).filePath(name));
    return beside.isFile() && beside.isExecutable() ? beside.absoluteFilePath() : QString();
}

void SetRenderWorkerFolder(const QString& folder)
{
    std::lock_guard lock(g_mutex);
    g_folder = folder;
    g_set = true;
}

QString OfficeKitProgramFolder(const QString& officeProgram)
{
    // Links are followed first, since the library lies beside the real program, not beside a link
    // to it.
    const QString canonical = QFileInfo(officeProgram).canonicalFilePath();
    if (canonical.isEmpty())
        return QString();
    const QDir folder = QFileInfo(canonical).absoluteDir();
    return QFileInfo(folder.filePath(QStringLiteral("libmergedlo.so"))).isFile() ? folder.absolutePath() : QString();
}
