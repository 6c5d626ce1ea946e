#include "document/PresentationFile.h"

#include "app/InputFile.h"
#include "app/MessageNumbers.h"
#include "app/Messenger.h"
#include "app/SafeFileWriter.h"
#include "app/SystemError.h"
#include "app/TextPaths.h"
#include "document/Presentation.h"
#include "document/StoredImageFolder.h"
#include "document/StoredLayout.h"
#include "imaging/ImageLimits.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace {

// The projector's reader converts values into a buffer of 20 bytes: 19 characters are looked at.
constexpr int MaxValueChars = 19;

void AppendUtf16(QByteArray& bytes, QStringView text)
{
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
}

bool FailWrite(int errnoValue, const QString& path, const Messenger& messages)
{
    messages.Show(WriteFailureMessage(errnoValue, path));
    return false;
}

// The text is UTF-16 LE up to the first zero character; an odd last byte pairs with a zero.
QString DecodeText(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size() / 2 + 1);
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const auto low = std::uint8_t(bytes[i]);
        const auto high = i + 1 < bytes.size() ? std::uint8_t(bytes[i + 1]) : std::uint8_t(0);
        const char16_t c = char16_t(low | (high << 8));
        if (c == 0)
            break;
        text.append(QChar(c));
    }
    return text;
}

// Reads the whole file; false when it cannot be opened, is not a regular file or is too large
// to be a presentation file (that is not a want of memory: the file is refused as unreadable).
bool ReadFileBytes(const QString& path, QByteArray& bytes, const Messenger* memoryMessages)
{
    const InputRead read = ReadInputFile(path, MaxPresentationFileBytes, &bytes);
    if (read == InputRead::OutOfMemory && memoryMessages)
        memoryMessages->Show(Msg::OutOfMemory);
    return read == InputRead::Ok;
}

// Values are read as the projector reads them: only the first 19 characters are looked at.
qint64 ParseNumber(QStringView value)
{
    return LeadingInteger(value.left(MaxValueChars));
}

// Walks the text of a .plf file from the front, as the projector does.
class PlfCursor {
public:
    explicit PlfCursor(QStringView text) : m_rest(text) {}

    bool AtEnd() const { return m_rest.isEmpty(); }

    // "[Settings]" at the very start, or after one leading character such as a byte-order mark.
    bool TakeHeader()
    {
        const qsizetype at = m_rest.indexOf(u"[Settings]");
        if (at != 0 && at != 1)
            return false;
        Drop(at + 10 + 2);
        return true;
    }

    // key must start the text; its value runs to the first CR (empty when there is none), and the
    // CR and the one character after it (the LF in a well-formed file) are passed over unread.
    bool TakeKey(QStringView key, QStringView* value)
    {
        if (!m_rest.startsWith(key))
            return false;
        Drop(key.size());
        const qsizetype cr = m_rest.indexOf(u'\r');
        *value = cr < 0 ? QStringView() : m_rest.left(cr);
        Drop(cr < 0 ? 1 : cr + 2);
        return true;
    }

    bool TakeFileHeader()
    {
        if (!m_rest.startsWith(u"[File]"))
            return false;
        Drop(6 + 2);
        return true;
    }

    QStringView TakeLine()
    {
        const qsizetype cr = m_rest.indexOf(u'\r');
        const QStringView line = cr < 0 ? m_rest : m_rest.left(cr);
        Drop(cr < 0 ? m_rest.size() : cr + 2);
        return line;
    }

private:
    void Drop(qsizetype n) { m_rest = m_rest.mid(std::min(n, m_rest.size())); }

    QStringView m_rest;
};

// An image of a presentation is under 6 MiB; one many times that is no image of one.
constexpr qint64 MaxOpenedImageBytes = 4 * MaxImageFileSize;

constexpr QStringView SettingKeys[] = {u"Interval=", u"Repeat=", u"End=", u"Effect=", u"Size="};

// Splits "name,attribute1,attribute2" from the right, so the name may hold commas.
bool SplitEntryLine(QStringView line, QStringView* name, QStringView* attribute1, QStringView* attribute2)
{
    const qsizetype last = line.lastIndexOf(u',');
    if (last < 0)
        return false;
    const qsizetype before = line.left(last).lastIndexOf(u',');
    if (before < 0)
        return false;
    *name = line.left(before);
    *attribute1 = line.mid(before + 1, last - before - 1);
    *attribute2 = line.mid(last + 1);
    return true;
}

// The parts of a .plf file, still as text: the five values and each entry's three fields.
struct PlfLayout {
    QString text;   // what the views below point into
    QStringView values[5];
    struct Line {
        QStringView name;
        QStringView attribute1;
        QStringView attribute2;
    };
    QList<Line> entries;
};

// The one parser of the layout, walking the text from the front as the projector does. Names
// are checked to be bare, since every use of them opens or deletes a file in the .plf's folder;
// values are not converted.
bool ParseLayout(const QByteArray& bytes, PlfLayout& layout)
{
    layout.text = DecodeText(bytes);
    PlfCursor cursor(layout.text);
    if (!cursor.TakeHeader())
        return false;
    for (int i = 0; i < 5; ++i) {
        if (!cursor.TakeKey(SettingKeys[i], &layout.values[i]))
            return false;
    }
    if (!cursor.TakeFileHeader())
        return false;
    while (!cursor.AtEnd()) {
        PlfLayout::Line line;
        if (!SplitEntryLine(cursor.TakeLine(), &line.name, &line.attribute1, &line.attribute2)
            || !IsBareEntryName(line.name.toString()))
            return false;
        layout.entries.append(line);
    }
    return true;
}

bool StoreSetting(Presentation& presentation, int keyIndex, qint64 value)
{
    switch (keyIndex) {
    case 0: return presentation.SetInterval(value);
    case 1: return presentation.SetRepeat(value);
    case 2: return presentation.SetEnd(value);
    case 3: return presentation.SetEffect(value);
    default: return presentation.SetSize(value);
    }
}

bool CopySettings(const SlideShowSettings& s, Presentation& presentation)
{
    return presentation.SetInterval(s.Interval) && presentation.SetRepeat(s.Repeat) && presentation.SetEnd(s.End)
        && presentation.SetEffect(s.Effect) && presentation.SetSize(s.Size);
}

QString WorkingName(int k, const QString& fileName)
{
    return NumberedName(QStringLiteral("PRead_D-"), k, fileName);
}

} // namespace

bool IsBareEntryName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

QByteArray PresentationFileBytes(const Presentation& record)
{
    const SlideShowSettings& s = record.Settings();
    QString header = QStringLiteral("[Settings]\r\n");
    header += QStringLiteral("Interval=") + QString::number(s.Interval) + QStringLiteral("\r\n");
    header += QStringLiteral("Repeat=") + QString::number(s.Repeat) + QStringLiteral("\r\n");
    header += QStringLiteral("End=") + QString::number(s.End) + QStringLiteral("\r\n");
    header += QStringLiteral("Effect=") + QString::number(s.Effect) + QStringLiteral("\r\n");
    header += QStringLiteral("Size=") + QString::number(s.Size) + QStringLiteral("\r\n");
    header += QStringLiteral("[File]\r\n");
    QByteArray bytes;
    AppendUtf16(bytes, header);
    const int count = record.Count();
    for (int i = 0; i < count; ++i) {
        const ImageEntry& e = record.Entry(i);
        AppendUtf16(bytes, e.FileName + QLatin1Char(',') + QString::number(e.Attribute1) + QLatin1Char(',')
                               + QString::number(e.Attribute2));
        // The projector stops at the first NUL, so the last entry ends with one instead of CR LF.
        if (i < count - 1)
            AppendUtf16(bytes, u"\r\n");
        else
            bytes.append(2, '\0');
    }
    return bytes;
}

bool WritePresentationFile(const Presentation& record, const QString& folder, const QString& name,
                           const Messenger& messages)
{
    const QString path = JoinPath(folder, name + QStringLiteral(".plf"));
    const QByteArray bytes = PresentationFileBytes(record);

    // Written beside the target and renamed over it, and flushed first: a full or pulled medium
    // never leaves a truncated file where an older good one stood.
    int error = 0;
    if (!WriteFileSafely(path, bytes, &error, true))
        return FailWrite(error, path, messages);
    return true;
}

bool ParsePresentationFile(const QByteArray& bytes, Presentation& record)
{
    PlfLayout layout;
    if (!ParseLayout(bytes, layout))
        return false;
    for (int i = 0; i < 5; ++i) {
        if (!StoreSetting(record, i, ParseNumber(layout.values[i])))
            return false;
    }
    for (const PlfLayout::Line& line : std::as_const(layout.entries)) {
        if (!record.AppendPlain(line.name.toString(), ParseNumber(line.attribute1), ParseNumber(line.attribute2)))
            return false;
    }
    return true;
}

PlfEntryReport FindStoredImages(const Presentation& record, const QString& folder, int firstEntries)
{
    PlfEntryReport report;
    const StoredImageFolder images(folder);
    const int count = firstEntries < 0 ? record.Count() : std::min(record.Count(), firstEntries);
    for (int i = 0; i < count; ++i) {
        const QString& name = record.Entry(i).FileName;
        (images.Has(name) ? report.kept : report.missing).append(name);
    }
    return report;
}

bool ImportPresentationImages(const Presentation& record, const QString& folder, Presentation& presentation,
                              const QString& workingFolder, const Messenger& messages, PlfEntryReport* report)
{
    if (!CopySettings(record.Settings(), presentation))
        return false;

    // Every image is copied under a new name of its own before any copy takes its working name:
    // when the .plf lies in the working folder, or names one file twice or out of order, an
    // image may be another's working name, and must be read before it is replaced.
    struct Staged {
        QString path;
        QString workingName;
        const ImageEntry* entry;
    };
    QList<Staged> staged;
    const auto dropStaged = [&staged](qsizetype from) {
        for (qsizetype i = from; i < staged.size(); ++i)
            QFile::remove(staged.at(i).path);
        return false;
    };
    const StoredImageFolder images(folder);
    // What opening copies is bounded before anything is copied: an image far larger than any the
    // projector plays counts as missing, and all of them together must fit the working folder's
    // medium (one large image named hundreds of times would otherwise fill it).
    qint64 total = 0;
    for (const ImageEntry& entry : record.Entries()) {
        const qint64 size = images.Size(entry.FileName);
        if (size >= 0 && size <= MaxOpenedImageBytes)
            total += size;
    }
    const QStorageInfo medium(workingFolder);
    if (total > 0 && medium.isValid() && total > medium.bytesAvailable()) {
        messages.Show(WriteFailureMessage(ENOSPC, workingFolder));
        return false;
    }
    for (const ImageEntry& entry : record.Entries()) {
        const qint64 size = images.Size(entry.FileName);
        const int source = size >= 0 && size <= MaxOpenedImageBytes ? images.Open(entry.FileName) : -1;
        if (source < 0) {
            if (report)
                report->missing.append(entry.FileName);
            continue;
        }
        Staged copy{QString(), WorkingName(int(staged.size()) + 1, entry.FileName), &entry};
        // No flush to disk: the working folder is not what the user keeps.
        const bool copied = StageCopy(source, JoinPath(workingFolder, copy.workingName), &copy.path);
        ::close(source);
        if (!copied)
            return dropStaged(0);
        staged.append(copy);
        if (report)
            report->kept.append(entry.FileName);
    }
    for (qsizetype i = 0; i < staged.size(); ++i) {
        const Staged& copy = staged.at(i);
        if (!RenameFileSafely(copy.path, JoinPath(workingFolder, copy.workingName)))
            return dropStaged(i);
        if (!presentation.AppendPlain(copy.workingName, copy.entry->Attribute1, copy.entry->Attribute2))
            return dropStaged(i + 1);
    }
    return true;
}

bool ReadPresentationFile(const QString& path, Presentation& presentation, const QString& workingFolder,
                          const Messenger& messages, PlfEntryReport* report)
{
    QByteArray bytes;
    Presentation record;
    return ReadFileBytes(path, bytes, &messages) && ParsePresentationFile(bytes, record)
        && ImportPresentationImages(record, QFileInfo(path).absolutePath(), presentation, workingFolder, messages, report);
}

bool ReadPresentationRecord(const QString& path, Presentation& record, const Messenger* messages)
{
    QByteArray bytes;
    return ReadFileBytes(path, bytes, messages) && ParsePresentationFile(bytes, record);
}

bool ParseEntryNames(const QByteArray& bytes, QStringList& names)
{
    names.clear();
    PlfLayout layout;
    if (!ParseLayout(bytes, layout))
        return false;
    for (const PlfLayout::Line& line : std::as_const(layout.entries))
        names.append(line.name.toString());
    return true;
}

bool ReadEntryNames(const QString& path, QStringList& names)
{
    names.clear();
    QByteArray bytes;
    return ReadFileBytes(path, bytes, nullptr) && ParseEntryNames(bytes, names);
}
