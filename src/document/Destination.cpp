#include "document/Destination.h"

#include "app/MessageDetails.h"
#include "app/MessageNumbers.h"
#include "app/Messenger.h"
#include "app/ProbeFile.h"
#include "app/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The longest name in the folder is name-001.ext, inside the folder name: two separators, the
// hyphen with three digits, and a dot with three letters.
constexpr int StoredPathOverhead = 10;
constexpr int MaxStoredPath = 255;

} // namespace

int ProbeFailureMessage(int errnoValue, const QString& folder)
{
    // A folder that went away with its medium is a medium no longer there.
    if (SystemErrorNumber(errnoValue, folder) == ErrorDirectory)
        return Msg::NoRemovableDisk;
    return WriteFailureMessage(errnoValue, folder);
}

bool ProbeDestination(const QString& folder, const Messenger& messages)
{
    int error = 0;
    const QString probe = CreateProbeFile(folder, &error);
    if (probe.isEmpty()) {
        const int message = ProbeFailureMessage(error, folder);
        messages.ShowWith(message, WriteFailureDetail(messages.Texts(), message, error));
        return false;
    }
    ::unlink(QFile::encodeName(probe).constData());
    return true;
}

bool DestinationAllowed(const QString& folder, const QString& workingFolder)
{
    const QFileInfo chosen(folder);
    if (folder.isEmpty() || !chosen.isDir())
        return false;
    const QString canonical = chosen.canonicalFilePath();
    QString working = QFileInfo(workingFolder).canonicalFilePath();
    if (working.isEmpty())
        working = QDir::cleanPath(workingFolder);
    if (working.isEmpty())
        return true;
    // Compared with a separator after each, so a sibling whose name only begins like the
    // working folder's is allowed.
    const QString w = working.endsWith(u'/') ? working : working + u'/';
    const QString s = canonical.endsWith(u'/') ? canonical : canonical + u'/';
    return !s.startsWith(w);
}

bool IsSystemFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(folder);
    static const QStringList wholeTrees = {
        QStringLiteral("/bin"),  QStringLiteral("/boot"),  QStringLiteral("/dev"),   QStringLiteral("/etc"),
        QStringLiteral("/lib"),  QStringLiteral("/lib32"), QStringLiteral("/lib64"), QStringLiteral("/libx32"),
        QStringLiteral("/proc"), QStringLiteral("/sbin"),  QStringLiteral("/sys"),   QStringLiteral("/usr"),
    };
    // Removable media are mounted below these, and a user may keep things below /srv or /opt.
    static const QStringList onlyThemselves = {
        QStringLiteral("/"),    QStringLiteral("/run"), QStringLiteral("/var"), QStringLiteral("/media"),
        QStringLiteral("/mnt"), QStringLiteral("/opt"), QStringLiteral("/srv"), QStringLiteral("/home"),
        QStringLiteral("/tmp"), QStringLiteral("/run/media"),
    };
    if (onlyThemselves.contains(path))
        return true;
    for (const QString& tree : wholeTrees) {
        if (path == tree || path.startsWith(tree + u'/'))
            return true;
    }
    return false;
}

bool StoredPathTooLong(const QString& folder, const QString& name)
{
    return folder.size() + 2 * name.size() + StoredPathOverhead > MaxStoredPath;
}

StoreFolder CreateStoreFolder(const QString& folder, const Messenger& messages)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0755) == 0)
        return StoreFolder::Created;
    const int error = errno;
    struct stat info;
    if (error == EEXIST && ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode))
        return StoreFolder::Exists;
    const int message = WriteFailureMessage(error, folder, Msg::FolderNotCreated);
    messages.ShowWith(message, WriteFailureDetail(messages.Texts(), message, error));
    return StoreFolder::Failed;
}
