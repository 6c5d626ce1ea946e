// Feeds arbitrary bytes to the settings-file reader and writer. Besides surviving, a key that was
// set must read back unchanged from the written bytes, whatever else the file holds.
#include "app/ProfileFile.h"
#include "app/SettingsFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ProfileFile file;
    file.Parse(bytes);

    const QString section = QString::fromLatin1(SettingsSection);
    for (const char* key : {"PPTF_DEFAULT_FOLDER", "QUALITY_H", "quality_m", " QUALITY_L "}) {
        const QString k = QString::fromLatin1(key);
        LeadingInteger(file.ReadString(section, k, QStringLiteral("92"), 20));
        file.ReadString(section, k, QString(), 0);
        file.ReadString(section, k, QString(), 1);
    }

    // A value taken from the front of the input, so it can hold quotes, blanks and odd text.
    const QString value = QString::fromUtf8(bytes.left(40));
    const QString key = QStringLiteral("QUALITY_M");
    if (file.SetString(section, key, value)) {
        ProfileFile reread;
        reread.Parse(file.ToBytes());
        if (reread.ReadString(section, key, QString()) != value)
            std::abort();
    }
    return 0;
}
