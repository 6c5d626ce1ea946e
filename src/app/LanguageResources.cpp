/*
 * Chooses which resource tree texts and images are read from, the program's own or a language
 * pack's. Loading registers the pack file, remembers its path and switches the current root;
 * unloading undoes this in reverse. The remembered path, guarded by a mutex, also tells the
 * version and language queries whether a pack is in use.
 */
#include "LanguageResources.h"

#include "CoreResources.h"
#include "StringTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QResource>

#include <mutex>

namespace {

const QString& ProgramRoot()
{
    static const QString root = QStringLiteral(":/kv");
    return root;
}

const QString& PackRoot()
{
    static const QString root = QStringLiteral(":/kvlang");
    return root;
}

// An empty path means that no pack is registered.
struct PackState {
    std::mutex mutex;
    QString path;
};

PackState& Pack()
{
    static PackState state;
    return state;
}

QString JoinResource(const QString& root, const QString& relative)
{
    return relative.startsWith(u'/') ? root + relative : root + u'/' + relative;
}

// One to four dot-separated numbers, given as four ("2.1" -> "2.1.0.0"); anything else is empty.
QString FourNumbers(const QString& text)
{
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() > 4)
        return QString();
    QStringList numbers;
    for (const QString& part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok);
        // The digit test refuses a sign that toUInt would accept, so "+2.1" gives an empty result,
        // as do "2..1" and "2.70000".
        if (!ok || part.isEmpty() || !part.front().isDigit() || value > 65535)
            return QString();
        numbers.append(QString::number(value));
    }
    while (numbers.size() < 4)
        numbers.append(QStringLiteral("0"));
    return numbers.join(u'.');
}

} // namespace

bool LoadLanguageLibraryFrom(const QString& folder)
{
    // Comes first so that a failed load leaves the program's resources in use. It takes the pack's
    // mutex itself, so it must not be called with that lock held.
    UnloadLanguageLibrary();
    EnsureCoreResources();
    const QString path = QDir(folder).absoluteFilePath(QString::fromLatin1(LanguagePackName));
    if (!QFileInfo(path).isFile() || !QResource::registerResource(path))
        return false;
    {
        PackState& pack = Pack();
        std::lock_guard lock(pack.mutex);
        pack.path = QFileInfo(path).absoluteFilePath();
    }
    // Switched only after registration has succeeded, since lookups from here on go to the pack
    // alone.
    SetCurrentResourceRoot(PackRoot());
    return true;
}

bool LoadLanguageLibraryFor(const QString& programFolder, const QLocale& locale)
{
    if (LoadLanguageLibraryFrom(programFolder))
        return true;
    // The first language the user asked for decides (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG).
    const QString language = locale.uiLanguages().value(0);
    // Matches "ja", "ja-JP" and "ja_JP", but not a longer code that merely begins with the same
    // letters.
    if (language == u"ja" || language.startsWith(u"ja-") || language.startsWith(u"ja_"))
        return false;
    return LoadLanguageLibraryFrom(QDir(programFolder).filePath(QString::fromLatin1(EnglishPackFolder)));
}

void LoadLanguageLibrary()
{
    LoadLanguageLibraryFor(QCoreApplication::applicationDirPath(), QLocale::system());
}

void UnloadLanguageLibrary()
{
    PackState& pack = Pack();
    std::lock_guard lock(pack.mutex);
    if (pack.path.isEmpty())
        return;
    // The root moves back before the pack is unregistered, so new lookups do not go to a tree that
    // is being removed.
    SetCurrentResourceRoot(ProgramRoot());
    QResource::unregisterResource(pack.path);
    pack.path.clear();
}

QString LanguageLibraryPath()
{
    PackState& pack = Pack();
    std::lock_guard lock(pack.mutex);
    return pack.path;
}

QString LanguageLibraryVersion()
{
    if (LanguageLibraryPath().isEmpty())
        return QString();
    QFile file(JoinResource(PackRoot(), QStringLiteral("version.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Only the first line counts, and at most 256 bytes of it; its line end is trimmed before the
    // numbers are split.
    return FourNumbers(QString::fromUtf8(file.readLine(256)));
}

QString LanguageOfTexts()
{
    if (LanguageLibraryPath().isEmpty())
        return QStringLiteral("ja");
    QFile file(JoinResource(PackRoot(), QStringLiteral("language.txt")));
    if (file.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromUtf8(file.readLine(64)).trimmed();
        // QLocale turns a name it does not know into the C locale, so an empty or unknown name
        // falls through to the system's.
        if (QLocale(name).language() != QLocale::C)
            return name;
    }
    return QLocale::system().name();
}

QString ProgramVersion()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(KV_VERSION_MAJOR).arg(KV_VERSION_MINOR).arg(KV_VERSION_PATCH).arg(KV_VERSION_TWEAK);
}

QString ResourcePath(const QString& relative)
{
    EnsureCoreResources();
    return JoinResource(CurrentResourceRoot(), relative);
}

// Unlike ResourcePath, ignores the current root, so a loaded pack cannot replace these resources.
QString ProgramResourcePath(const QString& relative)
{
    EnsureCoreResources();
    return JoinResource(ProgramRoot(), relative);
}
