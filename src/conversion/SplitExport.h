#pragma once

#include "OfficeEngine.h"
#include "PdfSlides.h"
#include "SlideRanges.h"
#include "app/Job.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A deck exported by several offices at once, one range of slides each, each on a thread of its
// own. The ranges' pages are put together in slide order, and each range's slides can be drawn
// as soon as that range is made: callers that ask for a slide of a range still being exported
// wait for it.
//
// Outcomes are settled in slide order, so the result is the one office that exports the whole
// deck would give: a failure (crash, time limit, memory bound, a refused range) ends every office
// at once and fails the export; a range that comes out shorter than planned is where the deck
// ends (the deck held fewer slides than counted), and the ranges after it are ended and ignored.
class SplitExport {
public:
    // Exports range into *pdf. stop asks it to end at once (another range failed, or the export
    // is given up); it then returns Cancelled.
    using ExportRange = std::function<OfficeStatus(const SlideRange& range, const WorkerStatusFlag& stop, QByteArray* pdf)>;

    // ranges: in slide order, the last one running to the end of the deck; expectedCount: the
    // pages the deck's slides should make; leftOut: the slides the export leaves out (hidden
    // ones, when asked), which make no page; requiredCreator: see PdfSlides::Load.
    // The slide calls below number the pages made, 1 to the count.
    SplitExport(QList<SlideRange> ranges, int expectedCount, const QList<int>& leftOut, QString requiredCreator);
    ~SplitExport();
    SplitExport(const SplitExport&) = delete;
    SplitExport& operator=(const SplitExport&) = delete;

    // Starts one thread per range.
    void Start(const ExportRange& exportRange);
    // Ends every office still running and waits for their threads. Safe to call more than once.
    void Stop();

    // Waits until slide number's range is settled, or the export has failed: Ok, or the failure
    // (Cancelled when the user cancelled), whichever range met it. A number beyond the deck's end
    // is Ok once that end is known (SlideCount then tells it).
    OfficeStatus WaitFor(int number) const;
    // Whether slide number is made, without waiting.
    bool IsMade(int number) const;
    // The slides counted in the deck, until the ranges tell otherwise.
    int SlideCount() const;
    // These wait like WaitFor; an empty size or a null image when the slide is not to be had.
    QSizeF SlideSize(int number) const;
    QImage Render(int number, const QSize& size) const;

private:
    struct Part {
        SlideRange range;
        int firstPage = 1;   // the number of its first page among all those made
        int pages = 0;       // the pages it is to make; 0 when it runs to the end
        bool done = false;
        bool stoppedByUs = false;   // ended because of another range, not by the user
        OfficeStatus status = OfficeStatus::Ok;
        PdfSlides slides;
        WorkerStatusFlag stop{WorkerStatus::Running};
    };

    void Finished(int index, OfficeStatus status, const QByteArray& pdf);
    void Settle();   // under m_mutex
    void StopPartsFrom(int index);   // under m_mutex
    int PartOf(int number) const;
    // Under m_mutex: whether number's fate is known.
    bool Known(int number) const;
    // Waits; the part that holds number when it is made, else null.
    const Part* MadePart(int number) const;

    std::vector<std::unique_ptr<Part>> m_parts;
    QString m_creator;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    int m_count;
    int m_settled = 0;          // parts before this one are made and in order
    int m_usedParts = 0;        // parts past the deck's end are not looked at
    bool m_endFound = false;    // m_count is the deck's true end
    OfficeStatus m_failure = OfficeStatus::Ok;
    std::vector<std::thread> m_threads;
};
