#include "TestEnvironment.h"
#include "ui/CloseRequest.h"
#include "ui/KVCATDlg.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

// Closing the window on a signal or a session's quit request while a job runs: the job is
// cancelled first, not waited out, and the window closes once the job's dialog has ended.
class CloseRequestTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nothingInFrontClosesAtOnce();
    void runningJobIsCancelledFirst_data();
    void runningJobIsCancelledFirst();
};

void CloseRequestTest::nothingInFrontClosesAtOnce()
{
    QDialog window;
    window.show();
    CloseWhenFree(&window);
    QVERIFY(!window.isVisible());
}

void CloseRequestTest::runningJobIsCancelledFirst_data()
{
    QTest::addColumn<AppState>("mode");
    QTest::addColumn<bool>("cancels");
    QTest::newRow("conversion stops after its current item") << AppState::Converting << true;
    QTest::newRow("a save runs to its end") << AppState::Saving << false;
}

void CloseRequestTest::runningJobIsCancelledFirst()
{
    QFETCH(AppState, mode);
    QFETCH(bool, cancels);
    QDialog window;
    window.show();
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> started{false};
    QSemaphore release;
    KVCATDlg job(*TextTable::BuiltIn(), mode, [&](const JobReport&, const WorkerStatusFlag& status) {
        started = true;
        // A save never looks at the flag; the deadline only keeps a fault from hanging the run.
        QDeadlineTimer limit(20000);
        while (!limit.hasExpired() && !release.tryAcquire(1, 5)) {
            if (mode != AppState::Saving && CancelRequested(status)) {
                sawCancel = true;
                break;
            }
        }
        return true;
    });
    QStringList order;
    connect(&job, &QDialog::finished, this, [&] { order << QStringLiteral("job"); });
    connect(&window, &QDialog::finished, this, [&] { order << QStringLiteral("window"); });
    job.show();
    QTRY_VERIFY(started.load());

    CloseWhenFree(&window);
    QVERIFY(window.isVisible());   // never closed behind the job's back
    if (cancels) {
        QTRY_VERIFY(sawCancel.load());
    } else {
        QCOMPARE(job.Status(), WorkerStatus::CancelRequested);   // asked, but a save does not stop
        QVERIFY(job.isVisible());
        release.release();
    }
    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(order, (QStringList{QStringLiteral("job"), QStringLiteral("window")}));
    QCOMPARE(job.result(), int(IDOK));
}

KV_TEST_MAIN(CloseRequestTest, QApplication)
#include "CloseRequestTest.moc"
