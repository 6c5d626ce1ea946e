#include "OfficeProfile.h"

#include "app/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

// ooSetupLastVersion set high skips the graphics self-test the office runs at the first start
// of every new version (seconds each time); the two macro items keep document macros off.
// BlockUntrustedRefererLinks keeps the office from following what a deck links to: pictures by
// path or by web address are neither read nor fetched, so a deck cannot show a file of this
// computer nor tell its sender that it was opened. The sandbox blocks both as well; this holds
// where there is no sandbox. The colour scheme's document boundaries are the dashed frames the
// editing view draws around fields and text frames; a slide as projected has none.
const char* const kItems[] = {
    R"(<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>99.0</value></prop></item>)",
    R"(<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>)",
    R"(<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>)",
    R"(<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>)",
    R"(<item oor:path="/org.openoffice.Office.UI/ColorScheme/ColorSchemes/org.openoffice.Office.UI:ColorScheme['LibreOffice']/DocBoundaries"><prop oor:name="IsVisible" oor:op="fuse"><value>false</value></prop></item>)",
};

constexpr char kHead[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
)";
constexpr char kEnd[] = "</oor:items>";
constexpr qint64 kMaxRegistrySize = 16 * 1024 * 1024;

// The office rewrites the file with one item a line, ours among them; a profile made before an
// item was added gets it before the end (a later item wins over an earlier one).
QByteArray WithOurItems(const QByteArray& registry)
{
    QByteArray missing;
    for (const char* item : kItems) {
        if (!registry.contains(item))
            missing += QByteArray(item) + '\n';
    }
    if (missing.isEmpty())
        return registry;
    const qsizetype end = registry.lastIndexOf(kEnd);
    if (end < 0)
        return QByteArray(kHead) + missing + kEnd + '\n';
    return registry.left(end) + missing + registry.mid(end);
}

} // namespace

QString OfficeProfile::DefaultFolder()
{
    QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        return QString();
    return QDir(cache).filePath(QStringLiteral("office-profile"));
}

bool OfficeProfile::Prepare(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString user = QDir(folder).filePath(QStringLiteral("user"));
    const QString registry = QDir(user).filePath(QStringLiteral("registrymodifications.xcu"));
    QByteArray current;
    QFile existing(registry);
    if (existing.open(QIODevice::ReadOnly)) {
        current = existing.read(kMaxRegistrySize + 1);
        if (current.size() > kMaxRegistrySize)
            current.clear();   // not the office's; made anew
    } else if (!QDir().mkpath(user)) {
        return false;
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray wanted = WithOurItems(current);
    return wanted == current || WriteFileSafely(registry, wanted, nullptr, true);
}

QString OfficeProfile::InstallationArgument(const QString& folder)
{
    return QStringLiteral("-env:UserInstallation=")
        + QUrl::fromLocalFile(QDir(folder).absolutePath()).toString(QUrl::FullyEncoded);
}
