/*
 * Exports a deck's slide ranges in parallel and serves the resulting pages as one numbered
 * sequence. Each thread begun by Start hands its PDF to Finished, which loads it, records the
 * outcome and calls Settle; Settle accepts parts strictly in slide order and decides the deck's
 * end or its failure. Readers wait on m_changed until Known says their page is decided, then draw
 * from the part that holds it. m_mutex guards the outcomes and counters, while a part's slides are
 * loaded by its own thread before it is marked done.
 */
#include "SplitExport.h"

SplitExport::SplitExport(QList<SlideRange> ranges, int expectedCount, const QList<int>& leftOut,
                         QString requiredCreator)
    : m_creator(std::move(requiredCreator))
    , m_count(expectedCount)
{
    for (const SlideRange& range : ranges) {
        // m_parts does not change after the constructor, so references and pointers to a Part stay
        // valid without the lock for the object's lifetime.
        auto part = std::make_unique<Part>();
        part->range = range;
        part->firstPage = FirstPageOf(range, leftOut);
        part->pages = PagesOf(range, leftOut);
        m_parts.push_back(std::move(part));
    }
    m_usedParts = int(m_parts.size());
}

SplitExport::~SplitExport()
{
    Stop();
}

void SplitExport::Start(const ExportRange& exportRange)
{
    for (int index = 0; index < int(m_parts.size()); ++index) {
        m_threads.emplace_back([this, index, exportRange] {
            Part& part = *m_parts.at(index);
            QByteArray pdf;
            OfficeStatus status = OfficeStatus::CannotStart;
            // An exception leaving a thread's function would end the process; caught here, the
            // part still reaches Finished.
            try {
                status = exportRange(part.range, part.stop, &pdf);
            } catch (...) {
                // Out of memory while reading the PDF back: that office's work is lost.
                status = OfficeStatus::CannotStart;
            }
            Finished(index, status, pdf);
        });
    }
}

void SplitExport::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        for (auto& part : m_parts) {
            if (!part->done)
                part->stoppedByUs = true;
            part->stop = WorkerStatus::CancelRequested;
        }
    }
    // The lock is released before joining, because a running thread still needs it in Finished;
    // holding it here would deadlock.
    for (std::thread& thread : m_threads) {
        if (thread.joinable())
            thread.join();
    }
    m_threads.clear();
}

void SplitExport::Finished(int index, OfficeStatus status, const QByteArray& pdf)
{
    Part& part = *m_parts.at(index);
    // The PDF is read outside the lock: other ranges' slides are drawn meanwhile.
    if (status == OfficeStatus::Ok && !part.slides.Load(pdf, m_creator))
        status = OfficeStatus::Refused;
    std::lock_guard lock(m_mutex);
    part.status = status;
    part.done = true;
    Settle();
    m_changed.notify_all();
}

void SplitExport::StopPartsFrom(int index)
{
    for (int i = index; i < int(m_parts.size()); ++i) {
        Part& part = *m_parts.at(i);
        if (!part.done)
            part.stoppedByUs = true;
        part.stop = WorkerStatus::CancelRequested;
    }
}

void SplitExport::Settle()
{
    if (m_failure != OfficeStatus::Ok || m_endFound)
        return;
    // A fault of the office or of the machine fails the deck whichever range met it. A refused
    // range may only mean that the deck ended before it, which the ranges before it tell.
    for (const auto& part : m_parts) {
        if (!part->done || part->status == OfficeStatus::Ok || part->status == OfficeStatus::Refused)
            continue;
        // Only Stop can bring such a part here, as StopPartsFrom runs only once a failure or the
        // end is set. The loop below then fails the deck with Cancelled when the part's turn
        // comes, which lets the waiters go.
        if (part->status == OfficeStatus::Cancelled && part->stoppedByUs)
            continue;
        m_failure = part->status;
        StopPartsFrom(0);
        return;
    }
    // One call may settle several parts: if the second range finishes first it stays done but
    // unsettled, and both are taken when the first finishes.
    while (m_settled < int(m_parts.size())) {
        const Part& part = *m_parts.at(m_settled);
        if (!part.done)
            return;
        if (part.status != OfficeStatus::Ok) {
            m_failure = part.status;
            StopPartsFrom(0);
            return;
        }
        const int pages = part.slides.PageCount();
        const int planned = part.pages;
        // A part starting at page 11 with 10 pages planned but 4 made gives a count of 11 - 1 + 4
        // = 14.
        if (part.range.ToTheEnd() || pages < planned) {
            // The deck ends in this range.
            m_count = part.firstPage - 1 + pages;
            m_endFound = true;
            ++m_settled;
            m_usedParts = m_settled;
            StopPartsFrom(m_settled);
            return;
        }
        if (pages > planned) {
            // The office took no notice of the range and exported every slide: as good as one
            // office for the whole deck when it is the first, nonsense after it.
            if (m_settled > 0) {
                m_failure = OfficeStatus::Refused;
                StopPartsFrom(0);
                return;
            }
            m_count = pages;
            m_endFound = true;
            ++m_settled;
            m_usedParts = m_settled;
            StopPartsFrom(m_settled);
            return;
        }
        ++m_settled;
    }
}

int SplitExport::PartOf(int number) const
{
    // Searched from the back, the last part starting at or before number wins: with first pages 1,
    // 11 and 21, page 15 is in the part at index 1.
    for (int i = m_usedParts - 1; i >= 0; --i) {
        if (number >= m_parts.at(i)->firstPage)
            return i;
    }
    return 0;
}

bool SplitExport::Known(int number) const
{
    return m_failure != OfficeStatus::Ok || (m_endFound && number > m_count) || PartOf(number) < m_settled;
}

OfficeStatus SplitExport::WaitFor(int number) const
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this, number] { return Known(number); });
    // A failure covers the whole deck, so it is returned even when number's own range was settled
    // before it.
    return m_failure;
}

bool SplitExport::IsMade(int number) const
{
    std::lock_guard lock(m_mutex);
    return PartOf(number) < m_settled && number <= m_count;
}

int SplitExport::SlideCount() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

const SplitExport::Part* SplitExport::MadePart(int number) const
{
    if (number < 1)
        return nullptr;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this, number] { return Known(number); });
    const int index = PartOf(number);
    if (index >= m_settled || number > m_count)
        return nullptr;
    return m_parts.at(index).get();
}

QSizeF SplitExport::SlideSize(int number) const
{
    const Part* part = MadePart(number);
    // Pages within a part count from 1: deck page 15, in a part whose first page is 11, is that
    // part's page 5.
    return part ? part->slides.PageSize(number - part->firstPage + 1) : QSizeF();
}

QImage SplitExport::Render(int number, const QSize& size) const
{
    const Part* part = MadePart(number);
    return part ? part->slides.Render(number - part->firstPage + 1, size) : QImage();
}
