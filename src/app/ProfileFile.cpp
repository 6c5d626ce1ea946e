/*
 * Keeps an INI file as a list of lines, each holding its raw bytes beside the section, key and
 * value parsed from them. Load hands the bytes it read to Parse, which fills the list through
 * ParseLine; ReadString and SetString then search it with FindSection and FindKey. SetString
 * changes only the list, so nothing reaches the disk until Save writes the joined raw bytes. To
 * change an existing file, call Load first, or Save replaces it with the new keys alone.
 */
#include "ProfileFile.h"

#include "InputFile.h"
#include "SafeFileWriter.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace {

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The characters the classic reader skips around names and values.
QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == u'\r'; };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    // For text made of blanks only, begin has already reached end, so the result is empty.
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// A lone quote or a mismatched pair such as "a' is returned unchanged.
QString Unquote(const QString& value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// One place of the buffer is held back: with bufferSize 20, 19 characters pass whole and 25 are
// cut to 19.
QString LimitToBuffer(const QString& text, int bufferSize)
{
    if (bufferSize <= 0 || text.size() < bufferSize)
        return text;
    QString result = text.left(bufferSize - 1);
    // Never leave half of a surrogate pair at the end.
    if (!result.isEmpty() && result.back().isHighSurrogate())
        result.chop(1);
    return result;
}

} // namespace

ProfileFile::ProfileFile(const QString& path) : m_path(path) {}

bool ProfileFile::Load()
{
    m_lines.clear();
    m_partial = false;
    // A FIFO or a device would block or never end; only a regular file is a settings file.
    const int fd = OpenInputFile(m_path);
    if (fd < 0)
        return false;
    QByteArray data;
    // One byte beyond the limit is requested, so that a file of exactly MaxFileSize bytes is told
    // apart from a longer one.
    const InputRead read = ReadInputStart(fd, MaxFileSize + 1, &data);
    ::close(fd);
    if (read != InputRead::Ok)
        return false;
    const bool partial = data.size() > MaxFileSize;
    if (partial)
        data.truncate(MaxFileSize);
    Parse(data);
    // Set after Parse, which clears the flag.
    m_partial = partial;
    return true;
}

void ProfileFile::Parse(const QByteArray& data)
{
    m_lines.clear();
    m_partial = false;
    QByteArray text = data;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    if (text.isEmpty())
        return;
    QList<QByteArray> rawLines = text.split('\n');
    // "a\n" splits into "a" and an empty piece; kept, that piece would add a blank line at each
    // Load and Save.
    if (text.endsWith('\n'))
        rawLines.removeLast();
    m_lines.reserve(rawLines.size());
    for (QByteArray& raw : rawLines) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        m_lines.append(ParseLine(raw));
    }
}

ProfileFile::Line ProfileFile::ParseLine(const QByteArray& raw)
{
    Line line;
    line.raw = raw;
    // Text stops at a NUL, as it would in the classic C-string reader.
    const qsizetype nul = raw.indexOf('\0');
    const QString text = TrimBlanks(QString::fromUtf8(nul < 0 ? raw : raw.left(nul)));
    if (text.isEmpty() || text.startsWith(u';'))
        return line;
    if (text.startsWith(u'[')) {
        // The last ']' closes the name, so "[a]b]" is section "a]b". Without a ']' the line is
        // neither header nor key, and the searches pass over it.
        const qsizetype close = text.lastIndexOf(u']');
        if (close > 0) {
            line.isSection = true;
            line.section = TrimBlanks(text.mid(1, close - 1));
        }
        return line;
    }
    // A line without '=' is a key without a value: it still hides a later key of its name.
    const qsizetype equals = text.indexOf(u'=');
    // Only the first '=' divides the line: "a=b=c" is key "a" with value "b=c".
    line.key = TrimBlanks(equals < 0 ? text : text.left(equals));
    if (line.key.isEmpty())
        return line;
    line.isKey = true;
    line.hasValue = equals >= 0;
    // Trimming comes before unquoting, so blanks inside the quotes survive.
    if (line.hasValue)
        line.value = Unquote(TrimBlanks(text.mid(equals + 1)));
    return line;
}

qsizetype ProfileFile::FindSection(const QString& section) const
{
    const QString name = TrimBlanks(section);
    // When a section name occurs twice, keys under the second header are not found.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).isSection && SameName(m_lines.at(i).section, name))
            return i;
    }
    return -1;
}

qsizetype ProfileFile::FindKey(qsizetype sectionLine, const QString& key) const
{
    const QString name = TrimBlanks(key);
    for (qsizetype i = sectionLine + 1; i < m_lines.size(); ++i) {
        const Line& line = m_lines.at(i);
        // The next header ends the section, even if a later one holds the same key.
        if (line.isSection)
            break;
        if (line.isKey && SameName(line.key, name))
            return i;
    }
    return -1;
}

QString ProfileFile::ReadString(const QString& section, const QString& key,
                                const QString& defaultText, int bufferSize) const
{
    const qsizetype sectionLine = FindSection(section);
    const qsizetype keyLine = sectionLine < 0 ? -1 : FindKey(sectionLine, key);
    // A missing section, a missing key and a key without '=' all end here, but "key=" has a value
    // and returns an empty string.
    if (keyLine < 0 || !m_lines.at(keyLine).hasValue)
        return LimitToBuffer(TrimBlanks(defaultText), bufferSize);
    return LimitToBuffer(m_lines.at(keyLine).value, bufferSize);
}

QByteArray ProfileFile::FormatKeyLine(const QString& key, const QString& value)
{
    // Quote a value whose blanks or quotes the reader would otherwise strip.
    QString stored = value;
    // The value 'x' with its quotes is stored as "'x'", from which Unquote removes only the outer
    // pair.
    if (!value.isEmpty() && (TrimBlanks(value) != value || Unquote(value) != value))
        stored = u'"' + value + u'"';
    return (key + u'=' + stored).toUtf8();
}

bool ProfileFile::SetString(const QString& section, const QString& key, const QString& value)
{
    // All checks on the arguments come before the first change, so a refused call leaves the list
    // as it was.
    for (const QString& part : {section, key, value}) {
        if (part.contains(u'\n') || part.contains(u'\r') || part.contains(QChar(0)))
            return false;
    }
    const QString keyName = TrimBlanks(key);
    // Such a key would not be read back under its name: "a=b" would become key "a", and a leading
    // '[' or ';' would make a header or a comment.
    if (keyName.isEmpty() || keyName.contains(u'=') || keyName.startsWith(u'[') || keyName.startsWith(u';'))
        return false;
    // Parsing the formatted line gives the entry the fields a later Load would find.
    Line line = ParseLine(FormatKeyLine(keyName, value));
    qsizetype sectionLine = FindSection(section);
    if (sectionLine < 0) {
        Line header = ParseLine((u'[' + TrimBlanks(section) + u']').toUtf8());
        if (!header.isSection)
            return false;
        m_lines.append(header);
        sectionLine = m_lines.size() - 1;
    }
    const qsizetype keyLine = FindKey(sectionLine, keyName);
    if (keyLine >= 0) {
        m_lines[keyLine] = line;
        return true;
    }
    // After the section's last key, so that blank lines and comments before the next section stay.
    qsizetype insertAt = sectionLine + 1;
    // With the header at 0, a key at 1, a blank line at 2 and the next header at 3, insertAt
    // becomes 2. A section without keys gets the line right below its header.
    for (qsizetype i = sectionLine + 1; i < m_lines.size() && !m_lines.at(i).isSection; ++i) {
        if (m_lines.at(i).isKey)
            insertAt = i + 1;
    }
    m_lines.insert(insertAt, line);
    return true;
}

QByteArray ProfileFile::ToBytes() const
{
    QByteArray data;
    for (const Line& line : m_lines) {
        data += line.raw;
        data += '\n';
    }
    return data;
}

bool ProfileFile::Save() const
{
    // Writing back only what was read would cut off the rest of an oversized file.
    if (m_path.isEmpty() || m_partial)
        return false;
    // The result is not checked, because a folder that is still missing makes the write below
    // fail.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    return WriteFileSafely(m_path, ToBytes(), nullptr, true);
}
