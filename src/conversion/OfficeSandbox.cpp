#include "OfficeSandbox.h"

#include "app/MessageNumbers.h"
#include "app/TextTable.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <mutex>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcSandbox, "kv.office", QtWarningMsg)

constexpr qint64 GiB = qint64(1) << 30;

// What the office reads besides its installation: libraries, the loader's cache, fonts and
// their configuration, time zone and user names. Nothing else of /etc (no keys, no passwords).
const char* const kSystemFiles[] = {
    "/etc/fonts", "/etc/ld.so.cache", "/etc/ld.so.conf", "/etc/ld.so.conf.d", "/etc/libreoffice",
    "/etc/passwd", "/etc/group", "/etc/nsswitch.conf", "/etc/localtime", "/etc/alternatives",
    "/usr/local/share/fonts", "/var/cache/fontconfig",
};

// On a merged /usr these are links into /usr; elsewhere folders of their own.
const char* const kRootFolders[] = {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};

// The user's own fonts, read-only: decks are drawn with what the user has installed.
QStringList UserFontFolders()
{
    const QString home = QDir::homePath();
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = home + QStringLiteral("/.local/share");
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = home + QStringLiteral("/.config");
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = home + QStringLiteral("/.cache");
    return {data + QStringLiteral("/fonts"), home + QStringLiteral("/.fonts"), config + QStringLiteral("/fontconfig"),
            cache + QStringLiteral("/fontconfig")};
}

// The installation the program belongs to (".../program/soffice" -> "..."), unless /usr
// already holds it.
QString InstallationFolder(const QString& program)
{
    const QString canonical = QFileInfo(program).canonicalFilePath();
    if (canonical.isEmpty())
        return QString();
    const QString folder = QFileInfo(QFileInfo(canonical).absolutePath()).absolutePath();
    return folder == QStringLiteral("/usr") || folder.startsWith(QStringLiteral("/usr/")) ? QString() : folder;
}

} // namespace

OfficeSandbox OfficeSandbox::Default()
{
    return OfficeSandbox(QStandardPaths::findExecutable(QStringLiteral("bwrap")));
}

OfficeSandbox OfficeSandbox::None()
{
    return OfficeSandbox(QString());
}

qint64 OfficeSandbox::MemoryLimit()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 2 * GiB;
    return std::clamp(qint64(pages) * pageSize / 2, GiB, 2 * GiB);
}

QStringList OfficeSandbox::Options(const QStringList& readable, const QStringList& writable,
                                   const QString& workingFolder) const
{
    // The sandbox starts in the caller's process group, so ending the group ends it whole;
    // its processes have no terminal, so they need no session of their own.
    QStringList options = {
        QStringLiteral("--unshare-all"), QStringLiteral("--die-with-parent"),
        QStringLiteral("--cap-drop"), QStringLiteral("ALL"),
        QStringLiteral("--ro-bind"), QStringLiteral("/usr"), QStringLiteral("/usr"),
    };
    for (const char* name : kRootFolders) {
        const QString folder = QString::fromLatin1(name);
        const QFileInfo info(folder);
        if (info.isSymLink())
            options << QStringLiteral("--symlink") << info.symLinkTarget() << folder;
        else if (info.isDir())
            options << QStringLiteral("--ro-bind") << folder << folder;
    }
    for (const char* name : kSystemFiles)
        options << QStringLiteral("--ro-bind-try") << QString::fromLatin1(name) << QString::fromLatin1(name);
    options << QStringLiteral("--proc") << QStringLiteral("/proc") << QStringLiteral("--dev") << QStringLiteral("/dev")
            << QStringLiteral("--tmpfs") << QStringLiteral("/tmp");
    // After the fresh /tmp: a program or fonts that live below /tmp are not hidden by it.
    for (const QString& folder : UserFontFolders() + readable)
        options << QStringLiteral("--ro-bind-try") << folder << folder;
    for (const QString& folder : writable)
        options << QStringLiteral("--bind") << folder << folder;
    if (!workingFolder.isEmpty())
        options << QStringLiteral("--chdir") << workingFolder;
    return options;
}

bool OfficeSandbox::Works() const
{
    // Whether namespaces may be made does not change while the program runs: asked once per
    // sandbox program (a try costs some 30 ms), and said once.
    static std::mutex mutex;
    static QHash<QString, bool> known;
    std::lock_guard lock(mutex);
    const auto found = known.constFind(m_program);
    if (found != known.constEnd())
        return found.value();
    bool works = false;
    const QString trueProgram = QStandardPaths::findExecutable(QStringLiteral("true"));
    if (Wanted() && !trueProgram.isEmpty()) {
        QProcess probe;
        probe.setProgram(m_program);
        probe.setArguments(Options({}, {}, QString()) << QStringLiteral("--") << trueProgram);
        probe.setStandardInputFile(QProcess::nullDevice());
        probe.setStandardOutputFile(QProcess::nullDevice());
        probe.setStandardErrorFile(QProcess::nullDevice());
        probe.start();
        works = probe.waitForStarted(10000) && probe.waitForFinished(10000)
            && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
        if (probe.state() != QProcess::NotRunning) {
            probe.kill();
            probe.waitForFinished(1000);
        }
    }
    known.insert(m_program, works);
    return works;
}

void OfficeSandbox::SayNotUsed(const TextTable& texts)
{
    qCWarning(lcSandbox).noquote() << texts.Text(Msg::NoSandbox);
}

QStringList OfficeSandbox::Command(const QString& program, const QStringList& arguments, const QStringList& writable,
                                   const QString& workingFolder) const
{
    QStringList readable;
    const QString installation = InstallationFolder(program);
    if (!installation.isEmpty())
        readable << installation;
    return QStringList{m_program} + Options(readable, writable, workingFolder) + QStringList{QStringLiteral("--"), program}
        + arguments;
}
