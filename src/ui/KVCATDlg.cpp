#include "KVCATDlg.h"

#include "app/MessageNumbers.h"
#include "app/Messages.h"
#include "app/TextTable.h"
#include "app/ThreadPriority.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// How long a finished save shows 100 % before the dialog closes by itself, in milliseconds.
constexpr int SavedPause = 1000;

} // namespace

KVCATDlg::KVCATDlg(const TextTable& texts, AppState mode, WorkerFunction worker, QWidget* parent)
    : QDialog(parent)
    , m_progress(new QProgressBar(this))
    , m_percent(new QLabel(QStringLiteral("0"), this))
{
    m_params.mode = mode;
    m_params.worker = std::move(worker);
    const bool saving = m_params.mode == AppState::Saving || m_params.mode == AppState::SavingAs;

    // A caption, and a close box only where the job can be cancelled: it is Cancel then. No
    // minimise or maximise box. The dialog ends only when its job has ended.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | (saving ? Qt::WindowFlags() : Qt::WindowCloseButtonHint));
    setModal(true);
    switch (m_params.mode) {
    case AppState::Converting: setWindowTitle(texts.Text(Msg::ConvertingTitle)); break;
    case AppState::AddingImages: setWindowTitle(texts.Text(Msg::AddingImagesTitle)); break;
    case AppState::Saving:
    case AppState::SavingAs: setWindowTitle(texts.Text(Msg::SavingTitle)); break;
    default: break;
    }

    m_progress->setTextVisible(false);
    m_progress->setMinimumWidth(340);
    m_progress->setRange(0, 1);
    m_progress->setValue(0);

    auto* percentRow = new QHBoxLayout;
    percentRow->addStretch();
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_percent->setMinimumWidth(m_percent->fontMetrics().horizontalAdvance(QStringLiteral("100")));
    percentRow->addWidget(m_percent);
    percentRow->addWidget(new QLabel(QStringLiteral("%"), this));
    percentRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    layout->addLayout(percentRow);
    layout->addWidget(m_progress);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    if (!saving) {
        m_cancel = new QPushButton(texts.Text(Msg::CancelButton), this);
        m_cancel->setAutoDefault(false);
        m_cancel->setMinimumWidth(96);
        connect(m_cancel, &QPushButton::clicked, this, &KVCATDlg::OnCancel);
        buttonRow->addWidget(m_cancel);
    } else {
        // Saving has no button; keep the dialog's height so it looks the same in every mode.
        auto* spacer = new QWidget(this);
        spacer->setFixedHeight(QPushButton(texts.Text(Msg::CancelButton)).sizeHint().height());
        buttonRow->addWidget(spacer);
    }
    layout->addLayout(buttonRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

KVCATDlg::~KVCATDlg()
{
    // A worker still running must not outlive the dialog it reports to: ask it to stop first.
    WorkerStatus running = WorkerStatus::Running;
    m_status.compare_exchange_strong(running, WorkerStatus::CancelRequested);
    JoinWorker();
}

void KVCATDlg::JoinWorker()
{
    if (m_thread.joinable())
        m_thread.join();
}

QString KVCATDlg::PercentText() const
{
    return m_percent->text();
}

void KVCATDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_started)
        StartWorker();
}

void KVCATDlg::StartWorker()
{
    m_started = true;
    m_status.store(WorkerStatus::Running);
    m_percent->setText(QStringLiteral("0"));
    if (!m_params.worker) {
        m_status.store(WorkerStatus::Failed);
        QMetaObject::invokeMethod(this, [this] { OnCompletion(IDCANCEL); }, Qt::QueuedConnection);
        return;
    }
    // Progress and the end reach the dialog as queued calls, in the order the worker made them.
    QPointer<KVCATDlg> self(this);
    JobReport report;
    report.total = [self](int total) {
        QMetaObject::invokeMethod(self, [self, total] { if (self) self->OnProgressTotal(total); },
                                  Qt::QueuedConnection);
    };
    // Steps are counted here and drawn in one go: a fast batch posts one call per turn of the
    // window's event loop, not one per image. The dialog outlives the thread, so the count may
    // be reached through this.
    report.step = [this, self] {
        if (m_pendingSteps.fetch_add(1) == 0)
            QMetaObject::invokeMethod(self, [self] { if (self) self->OnProgressSteps(); }, Qt::QueuedConnection);
    };
    report.ready = [self](const QStringList& names) {
        QMetaObject::invokeMethod(self, [self, names] { if (self) Q_EMIT self->ItemsReady(names); },
                                  Qt::QueuedConnection);
    };
    m_thread = std::thread([this, self, report] {
        // The window's thread draws this dialog: the job must never take the core it needs.
        LowerCurrentThreadPriority();
        bool ok = false;
        try {
            ok = m_params.worker(report, m_status);
        } catch (...) {
            // Nothing may leave the thread: an escaping exception would end the program.
            ok = false;
        }
        m_status.store(ok ? WorkerStatus::Succeeded : WorkerStatus::Failed);
        const bool saving = m_params.mode == AppState::Saving || m_params.mode == AppState::SavingAs;
        const int command = (ok || saving) ? IDOK : IDCANCEL;
        // A finished save stays on 100 % for a moment, so the user sees that it got there.
        const int delay = ok && saving ? SavedPause : 0;
        QMetaObject::invokeMethod(
            self,
            [self, command, delay] {
                if (!self)
                    return;
                if (delay == 0)
                    self->OnCompletion(command);
                else
                    QTimer::singleShot(delay, self, [self, command] { self->OnCompletion(command); });
            },
            Qt::QueuedConnection);
    });
}

void KVCATDlg::OnProgressTotal(int total)
{
    m_total = total;
    m_counter = 1;
    m_progress->setRange(0, std::max(total, 1));
    m_progress->setValue(0);
}

void KVCATDlg::OnProgressSteps()
{
    for (int steps = m_pendingSteps.exchange(0); steps > 0; --steps)
        OnProgressStep();
}

void KVCATDlg::OnProgressStep()
{
    if (m_total <= 0)   // no total announced: nothing to measure against
        return;
    m_progress->setValue(std::min(m_progress->value() + 1, m_progress->maximum()));
    const qint64 percent = qint64(m_counter) * 100 / m_total;
    m_percent->setText(QString::number(percent));
    ++m_counter;
}

void KVCATDlg::OnCompletion(int command)
{
    if (command == IDOK)
        OnOK();
    else
        OnCancel();
}

void KVCATDlg::OnCancel()
{
    if (m_ended)
        return;
    WorkerStatus expected = WorkerStatus::Running;
    if (m_status.compare_exchange_strong(expected, WorkerStatus::CancelRequested))
        return;
    if (expected == WorkerStatus::Failed)
        End(IDCANCEL);
}

void KVCATDlg::OnOK()
{
    if (m_ended)
        return;
    const WorkerStatus status = m_status.load();
    const bool saving = m_params.mode == AppState::Saving || m_params.mode == AppState::SavingAs;
    if (status == WorkerStatus::Succeeded || (status == WorkerStatus::Failed && saving))
        End(IDOK);
    else if (status == WorkerStatus::Failed)
        End(IDCANCEL);   // Enter after a failure, before its completion came: still a failure
    else
        OnCancel();
}

void KVCATDlg::End(int result)
{
    m_ended = true;
    done(result);
}

void KVCATDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            OnOK();
            return;
        }
        break;
    case Qt::Key_Escape:
        OnCancel();
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void KVCATDlg::closeEvent(QCloseEvent* event)
{
    // Only the job ends the dialog. The close box (or Alt+F4) is Cancel where there is one; a
    // save cannot be stopped at all, and a window manager that shows a close box anyway gets
    // nothing from it.
    event->ignore();
    if (m_cancel)
        OnCancel();
}
