#include "SettingsFile.h"

#include "TextPaths.h"

#include "ProfileFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <climits>
#include <cstdint>

namespace {

// A numeric value is read into a buffer of this many characters, so at most 19 are used.
constexpr int NumberBufferSize = 20;

const QString& Section()
{
    static const QString section = QString::fromLatin1(SettingsSection);
    return section;
}

// The value of key when it lies in [low, high], else fallback (also the value of a missing key).
int ReadInRange(const ProfileFile& file, const char* key, int fallback, int low, int high)
{
    const qint64 value = LeadingInteger(file.ReadString(Section(), QString::fromLatin1(key),
                                                        QString::number(fallback), NumberBufferSize));
    return value >= low && value <= high ? int(value) : fallback;
}

QString ReadFolder(const ProfileFile& file, const char* key, const QString& defaultFolder)
{
    const QString value = file.ReadString(Section(), QString::fromLatin1(key), defaultFolder);
    return value.size() > MaxPathLength ? QString() : value;
}

bool IsExistingFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.size() > MaxPathLength ? QString() : documents;
}

// Where stored presentations go when no folder was chosen: "Korvantaplex_Files" in the documents.
QString DefaultHoldFolder()
{
    const QString documents = DocumentsFolder();
    return documents.isEmpty() ? QString() : JoinPath(documents, QStringLiteral("Korvantaplex_Files"));
}

} // namespace

QString SettingsFilePath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return QString();
    const QString path = config + QStringLiteral("/TAVRO/Korvantaplex_trial/KVPX.INI");
    return path.size() > MaxPathLength ? QString() : path;
}

bool LoadSettings(AppSettings& settings)
{
    if (!SettingsFilePath().isEmpty()) {
        // One level at a time, errors ignored: a later write may then fail, which is also ignored.
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QDir().mkpath(config);
        QDir().mkdir(config + QStringLiteral("/TAVRO"));
        QDir().mkdir(config + QStringLiteral("/TAVRO/Korvantaplex_trial"));
    }
    ReadSettings(settings);
    if (settings.BACKUP_DATA == 1 && settings.HOLD_DEFAULT_FOLDER == DefaultHoldFolder()
        && !settings.HOLD_DEFAULT_FOLDER.isEmpty() && !QFileInfo::exists(settings.HOLD_DEFAULT_FOLDER))
        QDir().mkdir(settings.HOLD_DEFAULT_FOLDER);
    return true;
}

void ReadSettings(AppSettings& settings)
{
    const QString path = SettingsFilePath();
    const QString documents = DocumentsFolder();

    ProfileFile file(path);
    file.Load();

    // Each value is checked as read, before it is narrowed to its field: a value out of range
    // takes the default instead of wrapping into range (266 is not quality 10).
    settings = AppSettings{};
    settings.IMAGE_TRANS_SIZE = std::uint16_t(ReadInRange(file, "IMAGE_TRANS_SIZE", 1024, 1024, 1024));
    settings.BACKUP_DATA = std::uint8_t(ReadInRange(file, "BACKUP_DATA", 1, 1, 1));
    SetConversionFormat(settings, ReadInRange(file, "CONV_DEFAULT_FORMAT", 2, 1, 2));
    settings.QUALITY_H = std::uint8_t(ReadInRange(file, "QUALITY_H", 100, 1, 100));
    settings.QUALITY_M = std::uint8_t(ReadInRange(file, "QUALITY_M", 92, 1, 100));
    settings.QUALITY_L = std::uint8_t(ReadInRange(file, "QUALITY_L", 92, 1, 100));
    settings.SKIP_HIDDEN_SLIDES = std::uint8_t(ReadInRange(file, "SKIP_HIDDEN_SLIDES", 0, 0, 1));

    // Absent until a window was closed; a size no screen has is taken as none.
    settings.WINDOW_WIDTH = std::uint16_t(ReadInRange(file, "WINDOW_WIDTH", 0, 0, MaxWindowSide));
    settings.WINDOW_HEIGHT = std::uint16_t(ReadInRange(file, "WINDOW_HEIGHT", 0, 0, MaxWindowSide));
    settings.WINDOW_MAXIMISED = std::uint8_t(ReadInRange(file, "WINDOW_MAXIMISED", 0, 0, 1));

    settings.PPTF_DEFAULT_FOLDER = ReadFolder(file, "PPTF_DEFAULT_FOLDER", documents);
    if (!IsExistingFolder(settings.PPTF_DEFAULT_FOLDER))
        settings.PPTF_DEFAULT_FOLDER = documents;

    const QString files = DefaultHoldFolder();
    settings.HOLD_DEFAULT_FOLDER = ReadFolder(file, "HOLD_DEFAULT_FOLDER", files);
    if (settings.BACKUP_DATA == 1 && !IsExistingFolder(settings.HOLD_DEFAULT_FOLDER))
        settings.HOLD_DEFAULT_FOLDER = files;
}

void SaveSettings(const AppSettings& settings)
{
    ProfileFile file(SettingsFilePath());
    if (file.Path().isEmpty())
        return;
    file.Load();
    auto set = [&](const char* key, const QString& value) {
        file.SetString(Section(), QString::fromLatin1(key), value);
    };
    set("PPTF_DEFAULT_FOLDER", settings.PPTF_DEFAULT_FOLDER);
    set("HOLD_DEFAULT_FOLDER", settings.HOLD_DEFAULT_FOLDER);
    set("IMAGE_TRANS_SIZE", QString::number(settings.IMAGE_TRANS_SIZE));
    set("BACKUP_DATA", QString::number(settings.BACKUP_DATA));
    set("CONV_DEFAULT_FORMAT", QString::number(settings.CONV_DEFAULT_FORMAT));
    set("QUALITY_H", QString::number(settings.QUALITY_H));
    set("QUALITY_M", QString::number(settings.QUALITY_M));
    set("QUALITY_L", QString::number(settings.QUALITY_L));
    set("SKIP_HIDDEN_SLIDES", QString::number(settings.SKIP_HIDDEN_SLIDES));
    if (settings.WINDOW_WIDTH > 0 && settings.WINDOW_HEIGHT > 0) {
        set("WINDOW_WIDTH", QString::number(settings.WINDOW_WIDTH));
        set("WINDOW_HEIGHT", QString::number(settings.WINDOW_HEIGHT));
        set("WINDOW_MAXIMISED", QString::number(settings.WINDOW_MAXIMISED));
    }
    file.Save();
}

void SetConversionFormat(AppSettings& settings, int value)
{
    settings.CONV_DEFAULT_FORMAT = (value == 1 || value == 2) ? std::uint8_t(value) : std::uint8_t(2);
}
