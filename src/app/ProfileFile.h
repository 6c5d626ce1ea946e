#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A small INI file with the semantics of classic profile strings: "[section]" headers and
// "key=value" lines, section and key names compared without regard to case and surrounding
// blanks, the first match wins, values trimmed and stripped of one pair of enclosing quotes.
// Reading never fails on garbage, binary bytes, NULs or endless lines. A line without '=' is a
// key without a value, which reads as the default. Writing replaces a key's line in place (or adds it) and keeps every other
// byte of the file as it was. The text is UTF-8.
class ProfileFile {
public:
    // Files larger than this are read only up to it: a settings file is a few hundred bytes,
    // and start-up must not stall on a huge one. Such a file is never written back, since what
    // was not read would be lost.
    static constexpr qint64 MaxFileSize = 1 << 20;

    explicit ProfileFile(const QString& path = QString());

    // Reads the file; a missing or unreadable file (or one that is not a regular file) is empty.
    // Returns whether the file was read.
    bool Load();
    // Replaces the contents with the given bytes, as if they had been read from the file.
    void Parse(const QByteArray& data);

    // The value of the key, or defaultText when the key is missing. As with a caller's buffer of
    // bufferSize characters, at most bufferSize - 1 characters are returned; 0 means no limit.
    QString ReadString(const QString& section, const QString& key, const QString& defaultText,
                       int bufferSize = 0) const;

    // Sets the key in memory (adding the section when needed). A value with a line break or a
    // NUL would change other keys, so it is refused and false returned.
    bool SetString(const QString& section, const QString& key, const QString& value);

    // Writes the file atomically, creating its folders. Returns false when it could not, or when
    // the file was read only in part.
    bool Save() const;

    QByteArray ToBytes() const;
    QString Path() const { return m_path; }

private:
    struct Line {
        QByteArray raw;      // exactly as read, without the line break
        QString section;     // header lines: the section name
        QString key;         // key lines: the key name
        QString value;       // key lines: the value, trimmed and unquoted
        bool isSection = false;
        bool isKey = false;
        bool hasValue = false;   // key lines: false for a line without '='
    };

    static Line ParseLine(const QByteArray& raw);
    static QByteArray FormatKeyLine(const QString& key, const QString& value);
    qsizetype FindSection(const QString& section) const;
    qsizetype FindKey(qsizetype sectionLine, const QString& key) const;

    QString m_path;
    QList<Line> m_lines;
    bool m_partial = false;   // Load read only the first MaxFileSize bytes
};
