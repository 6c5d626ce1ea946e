#include "TestEnvironment.h"
#include "app/EventLoopStallProbe.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

// The probe sees the event loop held up, whether the hold-up is over or still going on.
class EventLoopStallProbeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void seesAHeldLoop_data();
    void seesAHeldLoop();
};

void EventLoopStallProbeTest::seesAHeldLoop_data()
{
    QTest::addColumn<bool>("stopAfterwards");
    QTest::newRow("stall that ended") << true;
    QTest::newRow("stall going on") << false;
}

void EventLoopStallProbeTest::seesAHeldLoop()
{
    QFETCH(bool, stopAfterwards);
    EventLoopStallProbe probe;
    probe.Start();
    QTest::qWait(50);
    QVERIFY(probe.Ticks() > 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (stopAfterwards) {
        QTest::qWait(20);
        probe.Stop();
    }
    // A loaded machine may add to the stall, never take from it.
    QVERIFY2(probe.LongestStallMs() >= 280, qPrintable(QString::number(probe.LongestStallMs())));
    QVERIFY2(probe.LongestStallMs() < 5000, qPrintable(QString::number(probe.LongestStallMs())));
}

KV_TEST_MAIN(EventLoopStallProbeTest, QCoreApplication)
#include "EventLoopStallProbeTest.moc"
