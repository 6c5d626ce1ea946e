#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "session/AppState.h"
#include "app/EventLoopStallProbe.h"
#include "app/OrderedWorkers.h"
#include "app/ThreadPriority.h"
#include "app/Messages.h"
#include "ui/KVCATDlg.h"
#include "ui/QtMessageSink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <stdexcept>

// A worker the test steers: it announces a total, reports steps, then waits for the test to
// let it finish (or for a cancel request, when it honours them) and returns the given result.
struct ScriptedWorker {
    int total = 3;
    int steps = 3;
    bool result = true;
    bool honoursCancel = true;
    QSemaphore release;
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> finished{false};

    WorkerFunction Function()
    {
        return [this](const JobReport& report, const WorkerStatusFlag& status) {
            report.Total(total);
            for (int i = 0; i < steps; ++i)
                report.Step();
            // The deadline only keeps a broken dialog from hanging the test run.
            QDeadlineTimer limit(20000);
            while (!limit.hasExpired()) {
                if (release.tryAcquire(1, 5))
                    break;
                if (honoursCancel && CancelRequested(status)) {
                    sawCancel = true;
                    break;
                }
            }
            finished = true;
            return result;
        };
    }
};

class KVCATDlgTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void captions_data();
    void captions();
    void progressAndSuccess();
    void totalZero();
    void cancelTwiceRequestsOnce();
    void enterWhileRunningCancels();
    void failureEndsWithCancel();
    void lateCancelAfterFailure_data();
    void lateCancelAfterFailure();
    void savingCannotBeCancelled_data();
    void savingCannotBeCancelled();
    void finishedSaveClosesItself();
    void workerMessageShownOnGuiThread();
    void closeRequestIsIgnored_data();
    void closeRequestIsIgnored();
    void destroyingStopsTheWorker();
    void throwingWorkerFails();
    void busyJobLeavesTheDialogResponsive();
};

void KVCATDlgTest::captions_data()
{
    QTest::addColumn<AppState>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("hasCancel");
    QTest::newRow("converting") << AppState::Converting << QStringLiteral("PowerPointファイルを変換中...") << true;
    QTest::newRow("adding") << AppState::AddingImages << QStringLiteral("画像ファイルを追加中...") << true;
    QTest::newRow("saving") << AppState::Saving << QStringLiteral("プレゼンテーションファイルを保存中...") << false;
    QTest::newRow("saving as") << AppState::SavingAs << QStringLiteral("プレゼンテーションファイルを保存中...")
                               << false;
}

void KVCATDlgTest::captions()
{
    QFETCH(AppState, mode);
    QFETCH(QString, caption);
    QFETCH(bool, hasCancel);
    KVCATDlg dialog(*TextTable::BuiltIn(), mode, [](const JobReport&, const WorkerStatusFlag&) { return true; });
    QCOMPARE(dialog.windowTitle(), caption);
    QCOMPARE(dialog.CancelButton() != nullptr, hasCancel);
    if (hasCancel)
        QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("キャンセル"));
    QCOMPARE(dialog.PercentText(), QStringLiteral("0"));
    // A caption only: without CustomizeWindowHint the window manager would add its own boxes.
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    // The close box is Cancel, so it is there only where Cancel is.
    QCOMPARE(flags.testFlag(Qt::WindowCloseButtonHint), hasCancel);
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // (A close box brings the window menu with it on X11.)
    if (!hasCancel)
        QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
}

void KVCATDlgTest::progressAndSuccess()
{
    ScriptedWorker worker;
    worker.total = 3;
    worker.steps = 3;
    KVCATDlg dialog(*TextTable::BuiltIn(), AppState::AddingImages, worker.Function());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    QTRY_COMPARE(dialog.Counter(), 4);
    QCOMPARE(dialog.PercentText(), QStringLiteral("100"));
    QCOMPARE(dialog.ProgressBar()->value(), 3);
    QCOMPARE(dialog.ProgressBar()->maximum(), 3);
    QVERIFY(dialog.isVisible());   // ends only when the worker has returned
    worker.release.release();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(IDOK));
    QCOMPARE(dialog.Status(), WorkerStatus::Succeeded);
}

void KVCATDlgTest::totalZero()
{
    ScriptedWorker worker;
    worker.total = 0;
    worker.steps = 1;   // a stray step must not divide by the zero total
    KVCATDlg dialog(*TextTable::BuiltIn(), AppState::Converting, worker.Function());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    QTRY_COMPARE(dialog.Counter(), 1);
    // The stray step is queued before the completion, so it has been handled when the dialog ends.
    worker.release.release();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(IDOK));
    QCOMPARE(dialog.PercentText(), QStringLiteral("0"));
    QCOMPARE(dialog.ProgressBar()->value(), 0);
}

void KVCATDlgTest::cancelTwiceRequestsOnce()
{
    ScriptedWorker worker;
    worker.honoursCancel = false;   // still running when the second press arrives
    KVCATDlg dialog(*TextTable::BuiltIn(), AppState::Converting, worker.Function());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    QTRY_COMPARE(dialog.Counter(), 4);
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    QCOMPARE(dialog.Status(), WorkerStatus::CancelRequested);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.Status(), WorkerStatus::CancelRequested);
    QVERIFY(dialog.isVisible());
    QCOMPARE(finished.size(), 0);
    // A cancelled job keeps what it did and ends like a success.
    worker.release.release();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(IDOK));
}

void KVCATDlgTest::enterWhileRunningCancels()
{
    ScriptedWorker worker;
    KVCATDlg dialog(*TextTable::BuiltIn(), AppState::AddingImages, worker.Function());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    QTRY_COMPARE(dialog.Counter(), 4);
    QTest::keyClick(&dialog, Qt::Key_Return);
    QTRY_VERIFY(worker.sawCancel.load());
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(IDOK));
    QCOMPARE(dialog.Status(), WorkerStatus::Succeeded);
}

void KVCATDlgTest::failureEndsWithCancel()
{
    ScriptedWorker worker;
    worker.result = false;
    KVCATDlg dialog(*TextTable::BuiltIn(), AppState::Converting, worker.Function());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    worker.release.release();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(IDCANCEL));
    QCOMPARE(dialog.Status(), WorkerStatus::Failed);
}

void KVCATDlgTest::lateCancelAfterFailure_data()
{
    QTest::addColumn<bool>("enter");
    QTest::newRow("Cancel") << false;
    // Enter is OK, but a failed job never counts as a success.
    QTest::newRow("Enter") << true;
}

void KVCATDlgTest::lateCancelAfterFailure()
{
    QFETCH(bool, enter);
    ScriptedWorker worker;
    worker.result = false;
    KVCATDlg dialog(*TextTable::BuiltIn(), AppState::AddingImages, worker.Function());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    worker.release.release();
    // Wait for the failure without handling events, so the completion is still queued.
    while (dialog.Status() != WorkerStatus::Failed)
        QThread::msleep(2);
    if (enter)
        QTest::keyClick(&dialog, Qt::Key_Return);
    else
        dialog.OnCancel();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(IDCANCEL));
    // The worker's own completion, posted before its thread ended, arrives late and changes nothing.
    dialog.JoinWorker();
    QCoreApplication::sendPostedEvents(&dialog, QEvent::MetaCall);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(dialog.result(), int(IDCANCEL));
}

void KVCATDlgTest::savingCannotBeCancelled_data()
{
    QTest::addColumn<bool>("result");
    QTest::newRow("save succeeds") << true;
    QTest::newRow("save fails, dialog still ends with OK") << false;
}

void KVCATDlgTest::savingCannotBeCancelled()
{
    QFETCH(bool, result);
    ScriptedWorker worker;
    worker.honoursCancel = false;   // the save worker never looks
    worker.result = result;
    KVCATDlg dialog(*TextTable::BuiltIn(), AppState::Saving, worker.Function());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    QVERIFY(!dialog.CancelButton());
    QTRY_COMPARE(dialog.Counter(), 4);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.Status(), WorkerStatus::CancelRequested);
    QVERIFY(dialog.isVisible());
    worker.release.release();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(IDOK));
    QCOMPARE(dialog.Status(), result ? WorkerStatus::Succeeded : WorkerStatus::Failed);
}

void KVCATDlgTest::finishedSaveClosesItself()
{
    // A save that reached 100 % ends the dialog by itself, with nobody pressing anything.
    ScriptedWorker worker;
    worker.release.release();
    KVCATDlg dialog(*TextTable::BuiltIn(), AppState::SavingAs, worker.Function());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    QTRY_COMPARE(dialog.PercentText(), QStringLiteral("100"));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(IDOK));
    QCOMPARE(dialog.Status(), WorkerStatus::Succeeded);
}

void KVCATDlgTest::workerMessageShownOnGuiThread()
{
    QtMessageSink sink;
    const Messenger messages(sink);
    std::atomic<int> answer{0};
    QThread* boxThread = nullptr;
    KVCATDlg dialog(*TextTable::BuiltIn(), AppState::Converting, [&](const JobReport&, const WorkerStatusFlag&) {
        answer = messages.Show(169);
        return true;
    });
    QSignalSpy finished(&dialog, &QDialog::finished);
    // Answer the box once it is up: it must be a modal box of the GUI thread.
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxThread = box->thread();
        QCOMPARE(box->text(), QStringLiteral("ファイルの変換に失敗しました。"));
        box->button(QMessageBox::Ok)->click();
        poll.stop();
    });
    poll.start();
    dialog.open();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(answer.load(), int(IDOK));
    QCOMPARE(boxThread, QCoreApplication::instance()->thread());
    QCOMPARE(finished.first().first().toInt(), int(IDOK));
}

void KVCATDlgTest::closeRequestIsIgnored_data()
{
    QTest::addColumn<AppState>("mode");
    QTest::addColumn<bool>("cancels");
    QTest::newRow("converting: Cancel") << AppState::Converting << true;
    QTest::newRow("adding: Cancel") << AppState::AddingImages << true;
    QTest::newRow("saving: nothing") << AppState::Saving << false;
}

void KVCATDlgTest::closeRequestIsIgnored()
{
    QFETCH(AppState, mode);
    QFETCH(bool, cancels);
    ScriptedWorker worker;
    KVCATDlg dialog(*TextTable::BuiltIn(), mode, worker.Function());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    QTRY_COMPARE(dialog.Counter(), 4);
    // What a window manager sends when its close box (or Alt+F4) is used.
    QCloseEvent close;
    QApplication::sendEvent(&dialog, &close);
    // The dialog stays until its job has ended, in either case.
    QVERIFY(!close.isAccepted());
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.Status(), cancels ? WorkerStatus::CancelRequested : WorkerStatus::Running);
    if (!cancels)
        worker.release.release();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(worker.sawCancel.load(), cancels);
    if (!cancels)
        QCOMPARE(dialog.Status(), WorkerStatus::Succeeded);
}

void KVCATDlgTest::destroyingStopsTheWorker()
{
    ScriptedWorker worker;
    {
        KVCATDlg dialog(*TextTable::BuiltIn(), AppState::Converting, worker.Function());
        dialog.open();
        QTRY_COMPARE(dialog.Counter(), 4);
    }
    // Gone only once its worker is: asked to stop, not waited on until it ends by itself.
    QVERIFY(worker.finished.load());
    QVERIFY(worker.sawCancel.load());
}

void KVCATDlgTest::throwingWorkerFails()
{
    KVCATDlg dialog(*TextTable::BuiltIn(), AppState::AddingImages, [](const JobReport& report, const WorkerStatusFlag&) -> bool {
        report.Total(2);
        throw std::runtime_error("out of memory");
    });
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(IDCANCEL));
    QCOMPARE(dialog.Status(), WorkerStatus::Failed);
}

// A job that keeps every core busy (its own thread and a batch on all cores, reporting a step
// for each of thousands of small items) runs below the window's priority, every step is drawn,
// and the dialog's event loop keeps turning.
void KVCATDlgTest::busyJobLeavesTheDialogResponsive()
{
    const int windowNice = CurrentThreadNice();
    std::atomic<int> jobNice{-100};
    std::atomic<int> workerNice{-100};
    constexpr int Items = 4000;
    KVCATDlg dialog(*TextTable::BuiltIn(), AppState::AddingImages, [&](const JobReport& report, const WorkerStatusFlag&) {
        jobNice = CurrentThreadNice();
        report.Total(Items);
        const int threads = std::max(2, QThread::idealThreadCount());
        OrderedWorkers<int> batch(Items, [&](int index) {
            workerNice = CurrentThreadNice();
            // About half a millisecond of arithmetic per item.
            volatile double sink = index;
            for (int i = 0; i < 200000; ++i)
                sink = sink * 1.0000001 + 1.0;
            return index;
        });
        batch.Start(threads, 2 * threads);
        for (int i = 0; i < Items; ++i) {
            batch.Take(i);
            report.Step();
        }
        return true;
    });
    QSignalSpy finished(&dialog, &QDialog::finished);
    EventLoopStallProbe probe;
    probe.Start();
    dialog.open();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    probe.Stop();
    QCOMPARE(dialog.Counter(), Items + 1);
    QCOMPARE(dialog.PercentText(), QStringLiteral("100"));
    QCOMPARE(jobNice.load(), std::min(19, windowNice + 10));
    QCOMPARE(workerNice.load(), std::min(19, windowNice + 10));
    QCOMPARE(dialog.ProgressBar()->value(), Items);
    qInfo("longest stall of the event loop: %lld ms", probe.LongestStallMs());
    // Generous: the machine that runs the tests is shared. The goal is far below this.
    QVERIFY2(probe.LongestStallMs() < 1000, qPrintable(QString::number(probe.LongestStallMs())));
}

KV_TEST_MAIN(KVCATDlgTest, QApplication)
#include "KVCATDlgTest.moc"
