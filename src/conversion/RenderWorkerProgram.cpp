#include "RenderWorkerProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace {

std::mutex g_mutex;
QString g_program;
bool g_set = false;

} // namespace

QString RenderWorkerProgram()
{
    {
        std::lock_guard lock(g_mutex);
        if (g_set)
            return g_program;
    }
    const QFileInfo beside(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kvpx-render")));
    return beside.isFile() && beside.isExecutable() ? beside.absoluteFilePath() : QString();
}

void SetRenderWorkerProgram(const QString& path)
{
    std::lock_guard lock(g_mutex);
    g_program = path;
    g_set = true;
}

QString OfficeKitProgramFolder(const QString& officeProgram)
{
    const QString canonical = QFileInfo(officeProgram).canonicalFilePath();
    if (canonical.isEmpty())
        return QString();
    const QDir folder = QFileInfo(canonical).absoluteDir();
    return QFileInfo(folder.filePath(QStringLiteral("libmergedlo.so"))).isFile() ? folder.absolutePath() : QString();
}
