/*
 * Moves the test process into a temporary home by creating the folders first and then setting the
 * environment variables that name them. The remaining functions turn paths fixed at build time by
 * KV_ macros into strings. The constructor has to run before the application object exists, the
 * order KV_TEST_MAIN keeps.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {

void SetEnv(const char* name, const QString& value)
{
    ::setenv(name, QFile::encodeName(value).constData(), 1);
}

} // namespace

// The folder's place comes from tempPath() before TMPDIR is redirected below, so the new home lies
// in the caller's temporary folder.
TestEnvironment::TestEnvironment()
    : m_dir(QDir::tempPath() + QStringLiteral("/kvtest-XXXXXX"))
{
    const QString home = m_dir.path();
    for (const char* sub : {"config", "cache", "data", "runtime", "tmp", "Documents"})
        QDir(home).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetEnv("HOME", home);
    SetEnv("XDG_CONFIG_HOME", home + QStringLiteral("/config"));
    SetEnv("XDG_CACHE_HOME", home + QStringLiteral("/cache"));
    SetEnv("XDG_DATA_HOME", home + QStringLiteral("/data"));
    SetEnv("XDG_RUNTIME_DIR", home + QStringLiteral("/runtime"));
    SetEnv("XDG_DOCUMENTS_DIR", home + QStringLiteral("/Documents"));
    SetEnv("TMPDIR", home + QStringLiteral("/tmp"));
    // A platform set by the caller wins; otherwise offscreen lets window tests run without a
    // display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

QString FixturePath(const QString& name)
{
    return QStringLiteral(KV_FIXTURES_DIR "/") + name;
}

QString TestBinaryDir()
{
    return QStringLiteral(KV_TEST_BINARY_DIR);
}

QString RccExecutable()
{
    return QStringLiteral(KV_RCC_EXECUTABLE);
}

QString SourceDir()
{
    return QStringLiteral(KV_SOURCE_DIR);
}

QString LanguagePackFolder()
{
    return QStringLiteral(KV_LANG_PACK_FOLDER);
}

QString KvpxExecutable()
{
    return QStringLiteral(KV_KVPX_EXECUTABLE);
}

QString DesktopExecutable()
{
#ifdef KV_DESKTOP_EXECUTABLE
    return QStringLiteral(KV_DESKTOP_EXECUTABLE);
#else
    return QString();
#endif
}
