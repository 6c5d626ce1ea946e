#pragma once

#include "WorkerParams.h"
#include "app/MessageSink.h"

#include <QDialog>

#include <atomic>
#include <thread>

class TextTable;

class QLabel;
class QProgressBar;
class QPushButton;

// The modal progress dialog of every long job. Its mode (conversion, adding images, saving) is
// the application state the command has just entered. It runs the worker on a thread of its own, shows the
// progress, turns Cancel (and Enter or Escape while the job runs) into a cancel request, and
// ends when the worker has finished: IDOK on success or cancellation, IDCANCEL on failure.
// A save can be neither cancelled nor fail the dialog: it always ends with IDOK, one second
// after a finished save reached 100 %. The window has no close box; the window manager's close
// request is ignored. A worker that throws has failed. The dialog never outlives its worker:
// destroying it asks the worker to stop and waits for it.
class KVCATDlg final : public QDialog {
    Q_OBJECT

public:
    // Its title and button in texts.
    KVCATDlg(const TextTable& texts, AppState mode, WorkerFunction worker, QWidget* parent = nullptr);
    ~KVCATDlg() override;

    WorkerStatus Status() const { return m_status.load(); }
    int Total() const { return m_total; }
    int Counter() const { return m_counter; }
    QString PercentText() const;
    QProgressBar* ProgressBar() const { return m_progress; }
    QPushButton* CancelButton() const { return m_cancel; }   // none while saving

    // The dialog's two commands: Cancel (button, Escape, a failed job) and OK (Enter, a job
    // that has finished).
    void OnCancel();
    void OnOK();

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

    // Waits until the worker thread has ended (at once when it never started).
    void JoinWorker();

Q_SIGNALS:
    // The files the job has made so far, while it waits to make more (see JobReport::ready).
    void ItemsReady(const QStringList& names);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void StartWorker();
    void OnProgressTotal(int total);
    void OnProgressSteps();
    void OnProgressStep();
    void OnCompletion(int command);
    void End(int result);

    WorkerParams m_params;
    WorkerStatusFlag m_status{WorkerStatus::Running};
    int m_total = 0;
    int m_counter = 0;
    std::atomic<int> m_pendingSteps{0};   // steps the worker made that are not drawn yet
    bool m_started = false;
    bool m_ended = false;
    QProgressBar* m_progress;
    QLabel* m_percent;
    QPushButton* m_cancel = nullptr;
    std::thread m_thread;
};
