/*
 * Makes the numbered names of stored images and recognises them again. The check rebuilds the
 * expected name with the same function that StoredRecord uses, so a change to the pattern reaches
 * both.
 */
#include "document/StoredLayout.h"

#include "document/Presentation.h"

QString ExtensionPart(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.mid(dot);
}

QString NumberedName(const QString& prefix, int number, const QString& fileName)
{
    return prefix + QString::number(number).rightJustified(3, QLatin1Char('0')) + ExtensionPart(fileName);
}

bool IsNumberedName(const QString& prefix, int number, const QString& storedName)
{
    // The stored name lends its own extension: "Talk-003.jpg" at 3 rebuilds itself, while at 4 it
    // gives "Talk-004.jpg" and fails.
    if (storedName.contains(QLatin1Char('.')))
        return storedName == NumberedName(prefix, number, storedName);
    return storedName.startsWith(NumberedName(prefix, number, QString()));
}

Presentation StoredRecord(const Presentation& presentation, const QString& name)
{
    Presentation stored;
    const SlideShowSettings& settings = presentation.Settings();
    stored.SetInterval(settings.Interval);
    stored.SetRepeat(settings.Repeat);
    stored.SetEnd(settings.End);
    stored.SetEffect(settings.Effect);
    stored.SetSize(settings.Size);
    const QString prefix = name + QLatin1Char('-');
    for (int i = 0; i < presentation.Count(); ++i) {
        ImageEntry entry = presentation.Entry(i);
        // Positions count from 1, so entry 0 becomes N-001.
        entry.FileName = NumberedName(prefix, i + 1, entry.FileName);
        stored.Append(entry, true);
    }
    return stored;
}
