#include "TestEnvironment.h"
#include "app/OrderedWorkers.h"
#include "app/ThreadPriority.h"

#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

class OrderedWorkersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resultsInIndexOrder_data();
    void resultsInIndexOrder();
    void nothingBegunAfterTheItemThatEndsTheBatch();
    void aThrowingItemFailsOnlyItself();
    void finishDiscardsWhatWasNotTaken();
    void workersRunBelowTheCallersPriority();
};

void OrderedWorkersTest::resultsInIndexOrder_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("window");
    QTest::newRow("one thread") << 40 << 1 << 1;
    QTest::newRow("two threads, two ahead") << 200 << 2 << 2;
    QTest::newRow("more threads than items") << 3 << 8 << 16;
    QTest::newRow("many threads, a narrow window") << 200 << 6 << 3;
    QTest::newRow("no item") << 0 << 2 << 2;
}

// Items take random times, so they finish out of order; each is done once, handed out in order,
// and never begun further than the window ahead of the last one taken.
void OrderedWorkersTest::resultsInIndexOrder()
{
    QFETCH(int, count);
    QFETCH(int, threads);
    QFETCH(int, window);
    std::atomic<int> taken{0};
    std::atomic<int> tooFarAhead{0};
    std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
    OrderedWorkers<int> workers(count, [&](int index) {
        if (index >= taken.load() + window)
            ++tooFarAhead;
        ++runs[size_t(index)];
        thread_local std::minstd_rand random(std::hash<std::thread::id>()(std::this_thread::get_id()));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
        return index * 7;
    });
    workers.Start(threads, window);
    for (int i = 0; i < count; ++i) {
        taken = i + 1;   // at least what the workers know, so nothing is blamed wrongly
        QCOMPARE(workers.Take(i), i * 7);
    }
    workers.Finish();
    QCOMPARE(tooFarAhead.load(), 0);
    for (int i = 0; i < count; ++i)
        QCOMPARE(runs[size_t(i)].load(), 1);
}

// A full working folder, say: the items after it are not begun, and asking for one is an error,
// not a wait that never ends.
void OrderedWorkersTest::nothingBegunAfterTheItemThatEndsTheBatch()
{
    std::mutex mutex;
    std::vector<int> begun;
    OrderedWorkers<int> workers(
        10,
        [&](int index) {
            std::lock_guard lock(mutex);
            begun.push_back(index);
            return index;
        },
        [](int result) { return result == 2; });
    workers.Start(1, 10);
    QCOMPARE(workers.Take(0), 0);
    QCOMPARE(workers.Take(1), 1);
    QCOMPARE(workers.Take(2), 2);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, workers.Take(3));
    workers.Finish();
    QCOMPARE(begun, (std::vector<int>{0, 1, 2}));
}

void OrderedWorkersTest::aThrowingItemFailsOnlyItself()
{
    OrderedWorkers<int> workers(5, [](int index) {
        if (index == 1)
            throw std::runtime_error("no memory for this one");
        return index;
    });
    workers.Start(2, 4);
    QCOMPARE(workers.Take(0), 0);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, workers.Take(1));
    for (int i = 2; i < 5; ++i)
        QCOMPARE(workers.Take(i), i);
}

// Stopping after the first item: the items in flight end, nothing further is begun, and each
// finished result that was never taken is discarded exactly once, on the caller's thread.
void OrderedWorkersTest::finishDiscardsWhatWasNotTaken()
{
    std::atomic<int> begun{0};
    OrderedWorkers<int> workers(100, [&](int index) {
        ++begun;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return index;
    });
    workers.Start(2, 4);
    QCOMPARE(workers.Take(0), 0);
    std::vector<int> discarded;
    const std::thread::id caller = std::this_thread::get_id();
    bool onCaller = true;
    workers.Finish([&](int& result) {
        discarded.push_back(result);
        onCaller = onCaller && std::this_thread::get_id() == caller;
    });
    QVERIFY(onCaller);
    QVERIFY2(begun.load() <= 5, "begun beyond the window");
    QCOMPARE(int(discarded.size()), begun.load() - 1);
    for (int result : discarded)
        QVERIFY(result >= 1 && result <= 4);
    workers.Finish([&](int&) { QFAIL("discarded twice"); });
}

// The caller may be the window's thread: on busy cores the workers must give way to it.
void OrderedWorkersTest::workersRunBelowTheCallersPriority()
{
    const int caller = CurrentThreadNice();
    OrderedWorkers<int> workers(4, [](int) { return CurrentThreadNice(); });
    workers.Start(2, 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(workers.Take(i), std::min(19, caller + 10));
    workers.Finish();
    QCOMPARE(CurrentThreadNice(), caller);
}

KV_TEST_MAIN(OrderedWorkersTest, QCoreApplication)
#include "OrderedWorkersTest.moc"
