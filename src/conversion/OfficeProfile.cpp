#include "OfficeProfile.h"

#include "app/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

// ooSetupLastVersion set high skips the graphics self-test the office runs at the first start
// of every new version (seconds each time); the two security items keep document macros off.
constexpr char kRegistry[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>99.0</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
</oor:items>
)";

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
    if (QFileInfo::exists(registry))
        return true;
    if (!QDir().mkpath(user))
        return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return WriteFileSafely(registry, QByteArray(kRegistry), nullptr, true);
}

QString OfficeProfile::InstallationArgument(const QString& folder)
{
    return QStringLiteral("-env:UserInstallation=")
        + QUrl::fromLocalFile(QDir(folder).absolutePath()).toString(QUrl::FullyEncoded);
}
