#include "CloseRequest.h"

#include "KVCATDlg.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace {

// How often to look again while something modal is in front of the window.
constexpr int RetryMs = 100;

} // namespace

void CloseWhenFree(QWidget* window)
{
    if (!window)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == window) {
        window->close();
        return;
    }
    // The progress dialog may be under a message box its worker is waiting on: cancel it all
    // the same, the worker stops once the box is answered.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* job = qobject_cast<KVCATDlg*>(top); job && job->isVisible())
            job->OnCancel();
    }
    QPointer<QWidget> guarded(window);
    QTimer::singleShot(RetryMs, window, [guarded] { CloseWhenFree(guarded); });
}
