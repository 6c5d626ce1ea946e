#include "TextPaths.h"

#include <climits>
#include <cstdint>

QString JoinPath(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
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
        if (value > std::int64_t(INT_MAX) + 1) {
            overflow = true;
            break;
        }
    }
    if (negative)
        return overflow || -value < INT_MIN ? INT_MIN : int(-value);
    return overflow || value > INT_MAX ? INT_MAX : int(value);
}
