/*
 * Paths are cut purely as text, so nothing here asks whether a file exists. ExtensionOfPath and
 * WithoutExtension share one search for the dot, so stem and extension joined give back the whole
 * path.
 */
#include "TextPaths.h"

#include <climits>
#include <cstdint>

QString JoinPath(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

QString FolderOfPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString FileNameOfPath(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and keeps the whole name.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

namespace {

// Where the extension starts, or -1: only a dot inside the file name counts.
qsizetype ExtensionStart(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    // In "/a/b.c/Talk" the dot is at 4 and the last slash at 6, so there is no extension. With
    // neither present, -1 > -1 is false and the result is -1 too.
    return dot > path.lastIndexOf(u'/') ? dot : -1;
}

} // namespace

QString ExtensionOfPath(const QString& path)
{
    const qsizetype dot = ExtensionStart(path);
    return dot < 0 ? QString() : path.mid(dot);
}

QString WithoutExtension(const QString& path)
{
    const qsizetype dot = ExtensionStart(path);
    return dot < 0 ? path : path.left(dot);
}

int LeadingInteger(QStringView text)
{
    qsizetype i = 0;
    auto blank = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
    };
    while (i < text.size() && blank(text.at(i)))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    std::int64_t value = 0;
    bool overflow = false;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        value = value * 10 + (text.at(i).unicode() - u'0');
        // One past INT_MAX is let through because "-2147483648" needs it. Stopping beyond that
        // also keeps a long run of digits from overflowing the 64-bit value.
        if (value > std::int64_t(INT_MAX) + 1) {
            overflow = true;
            break;
        }
    }
    if (negative)
        return overflow || -value < INT_MIN ? INT_MIN : int(-value);
    return overflow || value > INT_MAX ? INT_MAX : int(value);
}
