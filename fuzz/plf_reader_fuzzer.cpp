// Feeds arbitrary bytes to the .plf reader and to ReadEntryNames, beside a few real images so
// that the copying into the working folder runs too, and checks that the two agree on the entries.
#include "app/Messages.h"
#include "app/MessageSink.h"
#include "document/Presentation.h"
#include "document/PresentationFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

class SilentSink final : public MessageSink {
public:
    int Show(const QString&, const QString&, MessageStyle, int) override { return IDOK; }
};

struct Folders {
    QTemporaryDir stored;
    QTemporaryDir working;
    QString plf;
    SilentSink sink;

    Folders()
    {
        plf = stored.filePath(QStringLiteral("Talk.plf"));
        for (const char* name : {"a.jpg", "Talk-001.jpg", "my,photo.jpg", "photo", "PRead_D-001.jpg"}) {
            QFile f(stored.filePath(QString::fromUtf8(name)));
            if (f.open(QIODevice::WriteOnly))
                f.write("x");
        }
        SetMessageSink(&sink);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Folders folders;
    {
        QFile f(folders.plf);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    Presentation presentation;
    PlfEntryReport report;
    const bool read = ReadPresentationFile(folders.plf, presentation, folders.working.path(), &report);
    QStringList names;
    const bool named = ReadEntryNames(folders.plf, names);
    if (!named && !names.isEmpty())
        std::abort();
    if (read) {
        // Everything the reader accepts, the name reader lists the same way.
        if (!named || names.size() != report.kept.size() + report.missing.size()
            || presentation.Count() != report.kept.size())
            std::abort();
        for (const ImageEntry& entry : presentation.Entries()) {
            if (!IsBareEntryName(entry.FileName) || entry.Attribute1 != 0 || entry.Attribute2 != 0)
                std::abort();
        }
    }
    return 0;
}
