#include "OfficeJobFolder.h"

#include "app/RunFolders.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <unistd.h>

namespace {

// The errno of making something in folder, for a folder where that failed.
int WhyNotWritable(const QString& folder)
{
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return errno;
    return ENOSPC;
}

// The template of a new job folder in root, once the folders of runs that died are gone.
QString TemplateAfterClearing(const QString& root)
{
    RemoveLeftRunFolders(root, OfficeJobFolder::Prefix());
    return QDir(root).filePath(OfficeJobFolder::Prefix() + QStringLiteral("XXXXXX"));
}

} // namespace

QString OfficeJobFolder::Prefix()
{
    return QStringLiteral("kvpx-office-");
}

OfficeJobFolder::OfficeJobFolder(const QString& root)
    : m_dir(TemplateAfterClearing(root))
{
    if (!m_dir.isValid()) {
        m_error = WhyNotWritable(root);
        return;
    }
    m_lock = std::make_unique<FolderLock>(m_dir.path());
    const QDir dir(m_dir.path());
    for (const char* sub : {"in", "out", "tmp"}) {
        if (!dir.mkdir(QString::fromLatin1(sub))) {
            m_error = WhyNotWritable(m_dir.path());
            return;
        }
    }
    m_valid = true;
}
