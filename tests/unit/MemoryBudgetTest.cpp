#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "app/MemoryBudget.h"
#include "imaging/NormaliseBatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

class MemoryBudgetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void claimsWaitForRoom();
    void largerThanTheWholeGoesAlone();
    void cancelEndsTheWait();
    void claimsGrowAndShrink();
    void manyWorkersNeverHoldTooMuch();
    void batchOfLargePicturesTakesTurns_data();
    void batchOfLargePicturesTakesTurns();
};

namespace {

// The most memory the process has held since the count was last set back (Linux).
qint64 PeakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

bool ResetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace

void MemoryBudgetTest::claimsWaitForRoom()
{
    MemoryBudget budget(100);
    MemoryBudget::Claim first = budget.Take(60);
    QVERIFY(first.Granted());
    std::atomic<bool> granted{false};
    std::thread waiter([&] {
        const MemoryBudget::Claim second = budget.Take(60);
        granted = second.Granted();
    });
    QTest::qWait(100);
    QVERIFY(!granted);   // 120 would not fit
    QCOMPARE(budget.Held(), 60);
    first = MemoryBudget::Claim();   // given back
    waiter.join();
    QVERIFY(granted);
    QCOMPARE(budget.Held(), 0);
    QCOMPARE(budget.MostHeld(), 60);
}

void MemoryBudgetTest::largerThanTheWholeGoesAlone()
{
    MemoryBudget budget(100);
    std::atomic<bool> granted{false};
    std::thread waiter;
    {
        const MemoryBudget::Claim small = budget.Take(10);
        waiter = std::thread([&] {
            const MemoryBudget::Claim large = budget.Take(500);
            granted = large.Granted();
        });
        QTest::qWait(100);
        QVERIFY(!granted);
    }
    waiter.join();
    QVERIFY(granted);
    QCOMPARE(budget.MostHeld(), 500);
}

void MemoryBudgetTest::cancelEndsTheWait()
{
    MemoryBudget budget(100);
    const MemoryBudget::Claim held = budget.Take(100);
    WorkerStatusFlag status{WorkerStatus::Running};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        status.store(WorkerStatus::CancelRequested);
    });
    QElapsedTimer timer;
    timer.start();
    const MemoryBudget::Claim waited = budget.Take(50, &status);
    canceller.join();
    QVERIFY(!waited.Granted());
    QVERIFY(timer.elapsed() < 1000);
    QCOMPARE(budget.Held(), 100);
}

void MemoryBudgetTest::claimsGrowAndShrink()
{
    MemoryBudget budget(100);
    MemoryBudget::Claim a = budget.Take(20);
    MemoryBudget::Claim b = budget.Take(20);
    QVERIFY(a.Resize(70));   // 90 fits
    QCOMPARE(budget.Held(), 90);
    // Both growing beyond the whole at once: one goes when the other has given its part back,
    // neither waits for the other forever.
    std::atomic<bool> grown{false};
    std::thread other([&] {
        grown = b.Resize(150);
        b = MemoryBudget::Claim();
    });
    QTest::qWait(100);
    QVERIFY(!grown);
    QVERIFY(a.Resize(10));   // shrinking never waits, and makes room
    a = MemoryBudget::Claim();
    other.join();
    QVERIFY(grown);
    QCOMPARE(budget.Held(), 0);
    QCOMPARE(budget.MostHeld(), 150);
}

void MemoryBudgetTest::manyWorkersNeverHoldTooMuch()
{
    MemoryBudget budget(1000);
    std::atomic<qint64> inUse{0};
    std::atomic<qint64> most{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < 200; ++i) {
                const qint64 bytes = 50 + ((w * 37 + i * 13) % 400);
                const MemoryBudget::Claim claim = budget.Take(bytes);
                const qint64 now = inUse += bytes;
                qint64 seen = most;
                while (now > seen && !most.compare_exchange_weak(seen, now)) {}
                std::this_thread::yield();
                inUse -= bytes;
            }
        });
    }
    for (std::thread& t : workers)
        t.join();
    QVERIFY(most <= 1000);
    QVERIFY(budget.MostHeld() <= 1000);
    QCOMPARE(budget.Held(), 0);
}

void MemoryBudgetTest::batchOfLargePicturesTakesTurns_data()
{
    // What the batch's peak may grow by: measured 81 MB (PNG) and 136 MB (BMP) so, 286 MB and
    // 347 MB with room for all four workers at once (the BMP's 72 MB of file read before the
    // claim, as the first budget did).
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("mostMegabytes");
    QTest::newRow("PNG, a small file") << "png" << 160;
    QTest::newRow("BMP, as large as its pixels") << "bmp" << 230;
}

void MemoryBudgetTest::batchOfLargePicturesTakesTurns()
{
    // Six 24 MP pictures on four workers with room for one picture's decoding at a time: the
    // batch holds about one decoded picture (72 MB), not four.
    QFETCH(QString, format);
    QFETCH(int, mostMegabytes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString photo = dir.filePath(QStringLiteral("large.") + format);
    {
        QImage large(6000, 4000, QImage::Format_RGB888);
        large.fill(QColor(90, 120, 150));
        QVERIFY(large.save(photo));
    }
    const QString working = dir.filePath(QStringLiteral("working"));
    QVERIFY(QDir().mkpath(working));
    NormaliseBatchSettings settings;
    settings.workingFolder = working;
    settings.threads = 4;
    settings.decodeMemory = 100LL * 1024 * 1024;   // one 24 MP picture (96 MB by the estimate) at a time
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("the sanitizers keep freed memory and shadows of their own: the peak says nothing here");
#endif
    if (!ResetPeakResident())
        QSKIP("the peak memory of the process cannot be set back here");
    const qint64 before = PeakResidentBytes();
    int done = 0;
    const NormaliseBatchSummary summary = RunNormaliseBatch(
        QStringList(6, photo), settings, [&](int, NormaliseResult& r) {
            done += r.outcome == NormaliseOutcome::Done;
            QFile::remove(r.path);
            return true;
        });
    const qint64 grown = PeakResidentBytes() - before;
    QCOMPARE(done, 6);
    QCOMPARE(summary.committed, 6);
    QVERIFY2(grown < mostMegabytes * 1024LL * 1024, qPrintable(QStringLiteral("%1 MB").arg(grown / (1024 * 1024))));
}

KV_TEST_MAIN(MemoryBudgetTest, QCoreApplication)
#include "MemoryBudgetTest.moc"
