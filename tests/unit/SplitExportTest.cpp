#include "TestEnvironment.h"
#include "TestPdf.h"
#include "conversion/SlideRanges.h"
#include "conversion/SplitExport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <map>

Q_DECLARE_METATYPE(QList<SlideRange>)

namespace {

// What a stand-in office does for one range: how many pages it makes, or the outcome it gives
// without any; whether it first holds on until told (released) or until stopped.
struct RangeScript {
    int pages = 0;
    OfficeStatus status = OfficeStatus::Ok;
    bool holdUntilReleased = false;
    bool holdUntilStopped = false;
};

} // namespace

Q_DECLARE_METATYPE(RangeScript)

namespace {

// Pages of 720 x 540 points, but the first page of each range is as wide as its slide number, so
// a test can tell which slide a page is.
QByteArray RangePdf(int first, int pages)
{
    QList<QSizeF> sizes;
    for (int i = 0; i < pages; ++i)
        sizes.append(QSizeF(100 + first + i, 540));
    return MakeTestPdf(sizes, "Impress");
}

struct StandIn {
    std::map<int, RangeScript> byFirstSlide;
    std::atomic<bool> released{false};
    std::atomic<int> stoppedRanges{0};
    WorkerStatusFlag user{WorkerStatus::Running};

    SplitExport::ExportRange Export()
    {
        return [this](const SlideRange& range, const WorkerStatusFlag& stop, QByteArray* pdf) {
            const RangeScript script = byFirstSlide.at(range.first);
            QDeadlineTimer limit(20000);
            while ((script.holdUntilReleased && !released) || script.holdUntilStopped) {
                if (CancelRequested(stop) || CancelRequested(user)) {
                    ++stoppedRanges;
                    return OfficeStatus::Cancelled;
                }
                if (limit.hasExpired())
                    return OfficeStatus::TimedOut;
                QThread::msleep(5);
            }
            if (script.status != OfficeStatus::Ok)
                return script.status;
            *pdf = RangePdf(range.first, script.pages);
            return OfficeStatus::Ok;
        };
    }
};

} // namespace

class SplitExportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ranges_data();
    void ranges();
    void rangesLeavingHiddenSlidesOut_data();
    void rangesLeavingHiddenSlidesOut();
    void officesAtOnce_data();
    void officesAtOnce();
    void laterSlidesWaitForTheirRange();
    void pagesAreNumberedWithoutTheHiddenSlides();
    void outcomes_data();
    void outcomes();
    void failureEndsEveryOfficeAtOnce();
    void cancelEndsEveryOffice();
};

void SplitExportTest::ranges_data()
{
    QTest::addColumn<int>("slides");
    QTest::addColumn<int>("offices");
    QTest::addColumn<QList<SlideRange>>("expected");
    QTest::addColumn<QStringList>("pageRanges");
    QTest::newRow("one office: the whole deck") << 50 << 1 << QList<SlideRange>{{1, 0}} << QStringList{};
    QTest::newRow("three slides stay one office") << 3 << 2 << QList<SlideRange>{{1, 0}} << QStringList{};
    QTest::newRow("four slides, two offices") << 4 << 2 << QList<SlideRange>{{1, 1}, {2, 0}}
                                              << QStringList{QStringLiteral("1-1"), QStringLiteral("2-")};
    QTest::newRow("fifty slides, two offices") << 50 << 2 << QList<SlideRange>{{1, 22}, {23, 0}}
                                               << QStringList{QStringLiteral("1-22"), QStringLiteral("23-")};
    QTest::newRow("46 slides, two offices") << 46 << 2 << QList<SlideRange>{{1, 20}, {21, 0}}
                                            << QStringList{QStringLiteral("1-20"), QStringLiteral("21-")};
    QTest::newRow("ten slides, four offices") << 10 << 4 << QList<SlideRange>{{1, 2}, {3, 5}, {6, 8}, {9, 0}}
                                              << QStringList{};
    QTest::newRow("more offices than slides") << 5 << 8 << QList<SlideRange>{{1, 0}} << QStringList{};
}

void SplitExportTest::ranges()
{
    QFETCH(int, slides);
    QFETCH(int, offices);
    QFETCH(QList<SlideRange>, expected);
    QFETCH(QStringList, pageRanges);
    const QList<SlideRange> ranges = SplitIntoRanges(slides, offices);
    QCOMPARE(ranges, expected);
    for (int i = 0; i < pageRanges.size(); ++i)
        QCOMPARE(ranges.at(i).PageRange(), pageRanges.at(i));
}

void SplitExportTest::rangesLeavingHiddenSlidesOut_data()
{
    QTest::addColumn<int>("slides");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<int>("offices");
    QTest::addColumn<QString>("pageRanges");   // in slide numbers, as the office counts them
    QTest::addColumn<QList<int>>("firstPages");
    QTest::addColumn<QList<int>>("pages");         // 0: to the end
    QTest::newRow("none hidden: as before") << 50 << QList<int>{} << 2 << "1-22 23-"
                                            << QList<int>{1, 23} << QList<int>{22, 0};
    QTest::newRow("2 and 4 of 6 hidden") << 6 << QList<int>{2, 4} << 2 << "1-2 3-"
                                         << QList<int>{1, 2} << QList<int>{1, 0};
    QTest::newRow("the fourth of five hidden") << 5 << QList<int>{4} << 2 << "1-1 2-"
                                               << QList<int>{1, 2} << QList<int>{1, 0};
    // The hidden run goes with the range before it; the next starts at a slide that is shown.
    QTest::newRow("3 to 5 of 10 hidden") << 10 << QList<int>{3, 4, 5} << 2 << "1-6 7-"
                                         << QList<int>{1, 4} << QList<int>{3, 0};
    QTest::newRow("the first two of 8 hidden") << 8 << QList<int>{1, 2} << 2 << "1-4 5-"
                                               << QList<int>{1, 3} << QList<int>{2, 0};
    QTest::newRow("the last three of 12 hidden") << 12 << QList<int>{10, 11, 12} << 3
                                                 << "1-2 3-6 7-" << QList<int>{1, 3, 7}
                                                 << QList<int>{2, 4, 0};
    // Three slides shown are one office's work, however many are hidden.
    QTest::newRow("three of ten shown") << 10 << QList<int>{1, 2, 4, 5, 7, 8, 9} << 2 << "1-"
                                        << QList<int>{1} << QList<int>{0};
    QTest::newRow("every slide hidden") << 6 << QList<int>{1, 2, 3, 4, 5, 6} << 2 << "1-"
                                        << QList<int>{1} << QList<int>{0};
}

void SplitExportTest::rangesLeavingHiddenSlidesOut()
{
    QFETCH(int, slides);
    QFETCH(QList<int>, hidden);
    QFETCH(int, offices);
    QFETCH(QString, pageRanges);
    QFETCH(QList<int>, firstPages);
    QFETCH(QList<int>, pages);
    const QList<SlideRange> ranges = SplitIntoRanges(slides, offices, hidden);
    QStringList made;
    QList<int> firsts;
    QList<int> counts;
    for (const SlideRange& range : ranges) {
        made.append(range.PageRange());
        firsts.append(FirstPageOf(range, hidden));
        counts.append(PagesOf(range, hidden));
    }
    QCOMPARE(made.join(QLatin1Char(' ')), pageRanges);
    QCOMPARE(firsts, firstPages);
    QCOMPARE(counts, pages);
    // Every range but the last makes a page at least: an office given only hidden slides makes
    // no PDF at all.
    for (int count : std::as_const(counts).first(counts.size() - 1))
        QVERIFY(count > 0);
}

void SplitExportTest::officesAtOnce_data()
{
    QTest::addColumn<int>("slides");
    QTest::addColumn<int>("cores");
    QTest::addColumn<qint64>("memory");
    QTest::addColumn<int>("expected");
    const qint64 plenty = qint64(16) << 30;
    QTest::newRow("uncounted deck") << -1 << 2 << plenty << 1;
    QTest::newRow("three slides") << 3 << 8 << plenty << 1;
    QTest::newRow("one per core") << 50 << 2 << plenty << 2;
    QTest::newRow("memory for one only") << 50 << 4 << 500LL * 1024 * 1024 << 1;
    QTest::newRow("memory for three") << 50 << 8 << 3 * MemoryPerOffice + 1 << 3;
    QTest::newRow("memory unknown") << 50 << 4 << 0LL << 1;
    QTest::newRow("fewer slides than cores") << 5 << 16 << plenty << 5;
}

void SplitExportTest::officesAtOnce()
{
    QFETCH(int, slides);
    QFETCH(int, cores);
    QFETCH(qint64, memory);
    QFETCH(int, expected);
    QCOMPARE(OfficesFor(slides, cores, memory), expected);
}

void SplitExportTest::laterSlidesWaitForTheirRange()
{
    StandIn office;
    office.byFirstSlide[1] = {4};
    office.byFirstSlide[5] = {6, OfficeStatus::Ok, true};
    SplitExport split({{1, 4}, {5, 0}}, 10, {}, QStringLiteral("Impress"));
    split.Start(office.Export());
    QCOMPARE(split.WaitFor(1), OfficeStatus::Ok);
    QVERIFY(split.IsMade(4));
    QVERIFY(!split.IsMade(5));
    QCOMPARE(split.SlideSize(1), QSizeF(101, 540));
    QCOMPARE(split.Render(4, QSize(40, 30)).size(), QSize(40, 30));

    // A slide of the second range is drawn once that range is made, not before.
    std::atomic<bool> drawn{false};
    QSizeF size;
    std::thread drawer([&] {
        size = split.SlideSize(5);
        drawn = true;
    });
    QThread::msleep(100);
    QVERIFY(!drawn);
    office.released = true;
    drawer.join();
    QCOMPARE(size, QSizeF(105, 540));
    QVERIFY(split.IsMade(10));
    QCOMPARE(split.SlideCount(), 10);
    QCOMPARE(split.WaitFor(10), OfficeStatus::Ok);
    QVERIFY(split.SlideSize(11).isEmpty());
}

void SplitExportTest::pagesAreNumberedWithoutTheHiddenSlides()
{
    // Six slides, 2 and 4 hidden and left out: the office makes slide 1 of range 1-2, and slides
    // 3, 5 and 6 of range 3-; they are pages 1 to 4.
    StandIn office;
    office.byFirstSlide[1] = {1};
    office.byFirstSlide[3] = {3};
    const QList<int> hidden{2, 4};
    SplitExport split(SplitIntoRanges(6, 2, hidden), 4, hidden, QStringLiteral("Impress"));
    split.Start(office.Export());
    QCOMPARE(split.WaitFor(4), OfficeStatus::Ok);
    // The first range came out as planned, not cut short: the deck does not end there.
    QCOMPARE(split.SlideCount(), 4);
    QCOMPARE(split.SlideSize(1), QSizeF(101, 540));
    // Page 2 is the second range's first page.
    QCOMPARE(split.SlideSize(2), QSizeF(103, 540));
    QCOMPARE(split.SlideSize(4), QSizeF(105, 540));
    QVERIFY(split.SlideSize(5).isEmpty());
}

void SplitExportTest::outcomes_data()
{
    QTest::addColumn<RangeScript>("first");
    QTest::addColumn<RangeScript>("second");
    QTest::addColumn<int>("firstOutcome");
    QTest::addColumn<int>("lastOutcome");
    QTest::addColumn<int>("count");
    QTest::newRow("both made") << RangeScript{5} << RangeScript{5} << int(OfficeStatus::Ok) << int(OfficeStatus::Ok) << 10;
    // The deck holds more slides than it said: the last range runs to its end.
    QTest::newRow("deck longer than counted") << RangeScript{5} << RangeScript{7} << int(OfficeStatus::Ok)
                                              << int(OfficeStatus::Ok) << 12;
    // Fewer: the first range comes out short and the second (nothing to export) is ignored.
    QTest::newRow("deck ends in the first range") << RangeScript{3} << RangeScript{0, OfficeStatus::Refused}
                                                  << int(OfficeStatus::Ok) << int(OfficeStatus::Ok) << 3;
    QTest::newRow("deck ends in the last range") << RangeScript{5} << RangeScript{2} << int(OfficeStatus::Ok)
                                                 << int(OfficeStatus::Ok) << 7;
    // An office that exported every slide whatever the range: the first one's pages are the deck.
    QTest::newRow("range not heeded") << RangeScript{10} << RangeScript{10} << int(OfficeStatus::Ok)
                                      << int(OfficeStatus::Ok) << 10;
    QTest::newRow("second range refused") << RangeScript{5} << RangeScript{0, OfficeStatus::Refused}
                                          << int(OfficeStatus::Refused) << int(OfficeStatus::Refused) << 10;
    QTest::newRow("first range refused") << RangeScript{0, OfficeStatus::Refused} << RangeScript{5}
                                         << int(OfficeStatus::Refused) << int(OfficeStatus::Refused) << 10;
    QTest::newRow("second office crashed") << RangeScript{5} << RangeScript{0, OfficeStatus::Crashed}
                                           << int(OfficeStatus::Crashed) << int(OfficeStatus::Crashed) << 10;
    QTest::newRow("second office out of memory") << RangeScript{5} << RangeScript{0, OfficeStatus::OutOfMemory}
                                                 << int(OfficeStatus::OutOfMemory) << int(OfficeStatus::OutOfMemory)
                                                 << 10;
}

void SplitExportTest::outcomes()
{
    QFETCH(RangeScript, first);
    QFETCH(RangeScript, second);
    QFETCH(int, firstOutcome);
    QFETCH(int, lastOutcome);
    QFETCH(int, count);
    StandIn office;
    office.byFirstSlide[1] = first;
    office.byFirstSlide[6] = second;
    SplitExport split({{1, 5}, {6, 0}}, 10, {}, QStringLiteral("Impress"));
    split.Start(office.Export());
    // Once a fault of any office is known, every slide tells it; which of the two offices ends
    // first is up to the machine, so the last slide is asked for first.
    QCOMPARE(int(split.WaitFor(10)), lastOutcome);
    QCOMPARE(int(split.WaitFor(1)), firstOutcome);
    QCOMPARE(split.SlideCount(), count);
    if (lastOutcome == int(OfficeStatus::Ok)) {
        for (int number = 1; number <= count; ++number)
            QVERIFY2(!split.Render(number, QSize(8, 6)).isNull(), qPrintable(QString::number(number)));
        QVERIFY(split.Render(count + 1, QSize(8, 6)).isNull());
        if (count > 6)
            QCOMPARE(split.SlideSize(6), QSizeF(106, 540));
    }
    split.Stop();
}

void SplitExportTest::failureEndsEveryOfficeAtOnce()
{
    // The first office works on; the second crashes: the first is ended, not waited for.
    StandIn office;
    office.byFirstSlide[1] = {5, OfficeStatus::Ok, false, true};
    office.byFirstSlide[6] = {0, OfficeStatus::TimedOut};
    SplitExport split({{1, 5}, {6, 0}}, 10, {}, QStringLiteral("Impress"));
    QElapsedTimer timer;
    timer.start();
    split.Start(office.Export());
    QCOMPARE(split.WaitFor(1), OfficeStatus::TimedOut);
    QCOMPARE(split.WaitFor(7), OfficeStatus::TimedOut);
    split.Stop();
    QVERIFY(timer.elapsed() < 10000);
    QCOMPARE(office.stoppedRanges.load(), 1);
    QVERIFY(split.Render(1, QSize(8, 6)).isNull());
}

void SplitExportTest::cancelEndsEveryOffice()
{
    StandIn office;
    office.byFirstSlide[1] = {5};
    office.byFirstSlide[6] = {5, OfficeStatus::Ok, false, true};
    SplitExport split({{1, 5}, {6, 0}}, 10, {}, QStringLiteral("Impress"));
    split.Start(office.Export());
    QCOMPARE(split.WaitFor(1), OfficeStatus::Ok);
    office.user = WorkerStatus::CancelRequested;
    QCOMPARE(split.WaitFor(6), OfficeStatus::Cancelled);
    QVERIFY(split.Render(6, QSize(8, 6)).isNull());
    split.Stop();
    QCOMPARE(office.stoppedRanges.load(), 1);
    // Stopping again, and the destructor after it, find nothing left to end.
    split.Stop();
}

KV_TEST_MAIN(SplitExportTest, QCoreApplication)
#include "SplitExportTest.moc"
