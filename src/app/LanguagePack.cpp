#include "LanguagePack.h"

#include "CoreResources.h"
#include "LanguageResources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>

// The pack file registered under a resource root named after this object, so that no two live
// mounts share one; unregistered when the last holder (the pack or a table of its texts) lets go.
class LanguagePack::Mount {
public:
    explicit Mount(QString path)
        : m_path(std::move(path))
        , m_mapRoot(QStringLiteral("/kvpack-%1").arg(quintptr(this), 0, 16))
        , m_registered(QResource::registerResource(m_path, m_mapRoot))
    {
    }
    ~Mount()
    {
        if (m_registered)
            QResource::unregisterResource(m_path, m_mapRoot);
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

    bool Registered() const { return m_registered; }
    // Where the pack's own "/kvlang" folder appears.
    QString Root() const { return QLatin1Char(':') + m_mapRoot + QStringLiteral("/kvlang"); }

private:
    const QString m_path;
    const QString m_mapRoot;
    const bool m_registered;
};

namespace {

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
        if (!ok || part.isEmpty() || !part.front().isDigit() || value > 65535)
            return QString();
        numbers.append(QString::number(value));
    }
    while (numbers.size() < 4)
        numbers.append(QStringLiteral("0"));
    return numbers.join(u'.');
}

} // namespace

LanguagePack::LanguagePack(QString path, std::shared_ptr<const Mount> mount)
    : m_path(std::move(path))
    , m_mount(std::move(mount))
    , m_texts(TextTable::ReadFrom(m_mount->Root(), m_mount))
{
}

LanguagePack::~LanguagePack() = default;

std::unique_ptr<LanguagePack> LanguagePack::OpenIn(const QString& folder)
{
    EnsureCoreResources();
    const QString path = QFileInfo(QDir(folder).absoluteFilePath(QString::fromLatin1(LanguagePackName))).absoluteFilePath();
    // An empty file is no pack; Qt would also keep the buffer it made for it.
    const QFileInfo file(path);
    if (!file.isFile() || file.size() == 0)
        return nullptr;
    auto mount = std::make_shared<const Mount>(path);
    if (!mount->Registered())
        return nullptr;
    return std::unique_ptr<LanguagePack>(new LanguagePack(path, std::move(mount)));
}

std::unique_ptr<LanguagePack> LanguagePack::ChooseFor(const QString& programFolder, const QLocale& locale)
{
    if (auto beside = OpenIn(programFolder))
        return beside;
    // The first language the user asked for decides (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG).
    const QString language = locale.uiLanguages().value(0);
    if (language == u"ja" || language.startsWith(u"ja-") || language.startsWith(u"ja_"))
        return nullptr;
    return OpenIn(QDir(programFolder).filePath(QString::fromLatin1(EnglishPackFolder)));
}

QString LanguagePack::Version() const
{
    QFile file(m_texts->ResourcePath(QStringLiteral("version.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return FourNumbers(QString::fromUtf8(file.readLine(256)));
}
