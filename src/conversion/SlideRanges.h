#pragma once

#include <QList>
#include <QString>

// A run of slides one office exports: first to last, 1-based; last 0 means "to the end of the
// deck", so the last range takes whatever the deck holds beyond the count it was planned with.
// The numbers are the deck's slide numbers, hidden slides counted, also when the export leaves
// hidden slides out: the office then makes a page for each slide of the range that is shown.
struct SlideRange {
    int first = 1;
    int last = 0;

    bool ToTheEnd() const { return last == 0; }
    int Length() const { return ToTheEnd() ? 0 : last - first + 1; }
    bool Contains(int number) const { return number >= first && (ToTheEnd() || number <= last); }
    // The PDF export's PageRange text: "1-12", "13-".
    QString PageRange() const;

    bool operator==(const SlideRange&) const = default;
};

// Decks of up to this many slides are exported by one office: a second start costs more than
// it saves.
constexpr int MaxSlidesForOneOffice = 3;

// Memory one office takes for an ordinary deck, for bounding how many run at once.
constexpr qint64 MemoryPerOffice = 350LL * 1024 * 1024;

// How many offices export a deck of slideCount slides at once (-1: unknown) on a machine with
// cores cores and availableMemory bytes free: one per core, as many as the memory holds, one
// for a small or uncounted deck.
int OfficesFor(int slideCount, int cores, qint64 availableMemory);
// The same for this machine: its cores and the memory /proc/meminfo calls available.
int OfficesForThisMachine(int slideCount);

// The ranges for offices offices, in slide order; the last runs to the end of the deck. Both
// cores stay busy: the first range is the shortest, so its slides are drawn while the others
// are still being exported. One office gets one range covering the whole deck.
QList<SlideRange> SplitIntoRanges(int slideCount, int offices);

// The same for an export that leaves the slides leftOut out (ascending slide numbers): the pages
// made are shared as above, and every range holds at least one slide that becomes a page (an
// office given only left-out slides makes no PDF at all).
QList<SlideRange> SplitIntoRanges(int slideCount, int offices, const QList<int>& leftOut);

// The pages range makes when leftOut is left out (0 for a range to the end), and the number of
// its first page among all the pages made.
int PagesOf(const SlideRange& range, const QList<int>& leftOut);
int FirstPageOf(const SlideRange& range, const QList<int>& leftOut);
