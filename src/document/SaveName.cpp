#include "document/SaveName.h"

#include "app/MessageDetails.h"
#include "app/MessageNumbers.h"
#include "app/ProbeFile.h"
#include "app/SystemError.h"
#include "app/TextPaths.h"

#include <QFile>

#include <cerrno>
#include <unistd.h>

namespace {

constexpr int MaxNameLength = 60;

bool ForbiddenCharacter(QChar c)
{
    return c.unicode() < 0x20 || QStringView(u"\\/:*?\"<>|").contains(c);
}

// The names FAT keeps for devices, whatever follows their first dot.
bool DeviceName(const QString& name)
{
    QString stem = name.left(name.indexOf(QLatin1Char('.'))).toUpper();
    while (stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    if (stem == QLatin1String("CON") || stem == QLatin1String("PRN") || stem == QLatin1String("AUX")
        || stem == QLatin1String("NUL"))
        return true;
    return stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))
        && stem.at(3) >= u'1' && stem.at(3) <= u'9';
}

// Whether the file system takes the name: a probe file in the working folder is given the name
// as a second link, which never replaces a file or folder of that name. Only a refusal that
// concerns the name itself counts; any other failure lets the name pass.
bool FileSystemRefuses(const QString& name, const QString& workingFolder)
{
    const QString probe = CreateProbeFile(workingFolder);
    if (probe.isEmpty())
        return false;
    const QByteArray target = QFile::encodeName(JoinPath(workingFolder, name));
    const bool linked = ::link(QFile::encodeName(probe).constData(), target.constData()) == 0;
    const int error = errno;
    if (linked)
        ::unlink(target.constData());
    ::unlink(QFile::encodeName(probe).constData());
    if (linked)
        return false;
    const int number = SystemErrorNumber(error);
    return number == ErrorInvalidName || number == ErrorAlreadyExists;
}

} // namespace

QString WithoutPlfExtension(const QString& name)
{
    if (ExtensionOfPath(name).compare(QLatin1String(".plf"), Qt::CaseInsensitive) == 0)
        return WithoutExtension(name);
    return name;
}

bool UnusableFileName(const QString& name)
{
    return UnusableNameMessage(name) != 0;
}

int UnusableNameMessage(const QString& name)
{
    for (const QChar c : name) {
        if (ForbiddenCharacter(c))
            return Msg::UnusableName;
    }
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return Msg::UnusableName;
    // The characters are fine, the name is not: say which rule it breaks.
    if (DeviceName(name))
        return Msg::DeviceNameRefused;
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return Msg::TrailingDotOrSpace;
    return 0;
}

QString UnusableCharacters(const QString& name)
{
    QString found;
    for (const QChar c : name) {
        if (ForbiddenCharacter(c) && !found.contains(c))
            found += c;
    }
    return found;
}

SaveNameCheck CheckSaveName(const QString& typed, const QString& workingFolder, const TextTable& texts)
{
    SaveNameCheck check;
    check.name = WithoutPlfExtension(typed);
    if (check.name.size() > MaxNameLength)
        check.message = Msg::NameTooLong;
    else if (const int message = UnusableNameMessage(check.name); message != 0)
        check.message = message;
    if (check.message == Msg::UnusableName)
        check.detail = CharactersDetail(texts, UnusableCharacters(check.name));
    else if (FileSystemRefuses(check.name, workingFolder))
        check.message = Msg::UnusableName;
    return check;
}
