/*
 * Compares the stored record with the shown one from the cheapest test to the dearest: settings
 * and count, then for each position the two sizes, then the bytes. The first difference ends it.
 * Images are paired by position, not by name, as the two sides may name them differently.
 */
#include "document/StoredCopyCheck.h"

#include "app/InputFile.h"
#include "app/TextPaths.h"
#include "document/Presentation.h"
#include "document/PresentationFile.h"
#include "document/StoredImageFolder.h"

#include <QByteArray>

#include <unistd.h>

namespace {

// An image larger than this is no image of a presentation: neither copy is read past it.
constexpr qint64 MostImageBytes = 64LL * 1024 * 1024;

QByteArray ImageBytes(const StoredImageFolder& folder, const QString& name, bool* ok)
{
    QByteArray bytes;
    const int fd = folder.Open(name);
    *ok = fd >= 0 && ReadInputDescriptor(fd, MostImageBytes, &bytes) == InputRead::Ok;
    if (fd >= 0)
        ::close(fd);
    return bytes;
}

} // namespace

bool StoredCopyMatches(const Presentation& shown, const QString& shownFolder, const QString& storedPlf)
{
    Presentation stored;
    if (storedPlf.isEmpty() || !ReadPresentationRecord(storedPlf, stored))
        return false;
    if (!(stored.Settings() == shown.Settings()) || stored.Count() != shown.Count())
        return false;
    const StoredImageFolder storedImages(FolderOfPath(storedPlf));
    const StoredImageFolder shownImages(shownFolder);
    for (int i = 0; i < shown.Count(); ++i) {
        // Sizes first: a changed presentation mostly differs there, without reading anything.
        const qint64 size = shownImages.Size(shown.Entry(i).FileName);
        // Testing one side for -1 is enough: a missing stored image gives -1, which differs from
        // the shown size that passed.
        if (size < 0 || size != storedImages.Size(stored.Entry(i).FileName))
            return false;
        bool shownRead = false;
        bool storedRead = false;
        const QByteArray a = ImageBytes(shownImages, shown.Entry(i).FileName, &shownRead);
        const QByteArray b = ImageBytes(storedImages, stored.Entry(i).FileName, &storedRead);
        // The read flags are tested before the bytes, as two failed reads could leave two equal
        // empty arrays.
        if (!shownRead || !storedRead || a != b)
            return false;
    }
    return true;
}
