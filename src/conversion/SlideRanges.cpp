#include "SlideRanges.h"

#include <QFile>
#include <QThread>

#include <algorithm>

QString SlideRange::PageRange() const
{
    return ToTheEnd() ? QStringLiteral("%1-").arg(first) : QStringLiteral("%1-%2").arg(first).arg(last);
}

int OfficesFor(int slideCount, int cores, qint64 availableMemory)
{
    if (slideCount <= MaxSlidesForOneOffice)
        return 1;
    const qint64 byMemory = availableMemory > 0 ? availableMemory / MemoryPerOffice : 1;
    const int offices = int(std::min<qint64>({qint64(std::max(cores, 1)), byMemory, qint64(slideCount)}));
    return std::max(offices, 1);
}

namespace {

// MemAvailable of /proc/meminfo in bytes; 0 when it cannot be read.
qint64 AvailableMemory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = meminfo.read(64 * 1024).split('\n');
    for (const QByteArray& line : lines) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        bool ok = false;
        const qint64 kib = line.mid(13).trimmed().split(' ').value(0).toLongLong(&ok);
        return ok && kib > 0 ? kib * 1024 : 0;
    }
    return 0;
}

} // namespace

int OfficesForThisMachine(int slideCount)
{
    if (slideCount <= MaxSlidesForOneOffice)
        return 1;
    return OfficesFor(slideCount, QThread::idealThreadCount(), AvailableMemory());
}

QList<SlideRange> SplitIntoRanges(int slideCount, int offices)
{
    if (offices <= 1 || slideCount < offices || slideCount <= MaxSlidesForOneOffice)
        return {SlideRange{1, 0}};
    // The first office's share is nine tenths of an even one, the rest spread evenly: its slides
    // are drawn on the core it frees while the others still export. Exporting costs the most on
    // heavy decks, so the shares stay close to even.
    const int first = std::max(1, slideCount * 9 / (10 * offices));
    QList<SlideRange> ranges{SlideRange{1, first}};
    const int rest = slideCount - first;
    const int others = offices - 1;
    int start = first + 1;
    for (int i = 0; i < others; ++i) {
        const int length = rest / others + (i < rest % others ? 1 : 0);
        const bool last = i == others - 1;
        ranges.append(SlideRange{start, last ? 0 : start + length - 1});
        start += length;
    }
    return ranges;
}

QList<SlideRange> SplitIntoRanges(int slideCount, int offices, const QList<int>& leftOut)
{
    QList<int> shown;
    for (int number = 1, next = 0; number <= slideCount; ++number) {
        while (next < leftOut.size() && leftOut.at(next) < number)
            ++next;
        if (next >= leftOut.size() || leftOut.at(next) != number)
            shown.append(number);
    }
    const QList<SlideRange> pages = SplitIntoRanges(int(shown.size()), offices);
    if (pages.size() <= 1)
        return {SlideRange{1, 0}};
    // Each range starts at its first page's slide and runs to the next one's: the slides left
    // out between them go with the range before, where they make nothing.
    QList<SlideRange> ranges;
    for (int i = 0; i < pages.size(); ++i) {
        const int first = i == 0 ? 1 : shown.at(pages.at(i).first - 1);
        const int last = i + 1 < pages.size() ? shown.at(pages.at(i + 1).first - 1) - 1 : 0;
        ranges.append(SlideRange{first, last});
    }
    return ranges;
}

namespace {

int LeftOutBetween(const QList<int>& leftOut, int first, int last)
{
    return int(std::count_if(leftOut.cbegin(), leftOut.cend(),
                             [first, last](int number) { return number >= first && number <= last; }));
}

} // namespace

int PagesOf(const SlideRange& range, const QList<int>& leftOut)
{
    return range.ToTheEnd() ? 0 : range.Length() - LeftOutBetween(leftOut, range.first, range.last);
}

int FirstPageOf(const SlideRange& range, const QList<int>& leftOut)
{
    return range.first - LeftOutBetween(leftOut, 1, range.first - 1);
}
