/*
 * Turns a message request into a modal QMessageBox and its answer into an ID number. Show picks
 * the route: standard error without a QApplication, a direct call on the GUI thread, or a blocking
 * hand-over from another thread. Both GUI routes end in ShowOnGuiThread, which maps icon and
 * buttons on the way in and the pressed button on the way out.
 */
#include "QtMessageSink.h"

#include "RepaintBehind.h"
#include "app/MessageNumbers.h"
#include "app/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QWidget>

namespace {

QMessageBox::Icon IconFor(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Information: return QMessageBox::Information;
    }
    return QMessageBox::Warning;
}

QMessageBox::StandardButtons ButtonsFor(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok: return QMessageBox::Ok;
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Anything but OK, Yes or No counts as cancel, so an unexpected result never reads as consent.
int AnswerFor(int standardButton)
{
    switch (standardButton) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
    }
}

// An open dialog comes first, so that the box belongs to it and not to the window it blocks. The
// result is null when no window of the program is active.
QWidget* OwnerWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

int QtMessageSink::ShowOnGuiThread(const QString& caption, const QString& text, MessageStyle style) const
{
    QWidget* owner = OwnerWindow();
    QMessageBox box(IconFor(style.icon), caption, text, ButtonsFor(style.buttons), owner);
    // The program's own texts for the two buttons it has them for.
    const QString okText = m_texts->Text(Msg::OkButton);
    const QString cancelText = m_texts->Text(Msg::CancelButton);
    // button() gives null for a button the box lacks, and an empty text leaves Qt's own label in
    // place.
    if (QAbstractButton* ok = box.button(QMessageBox::Ok); ok && !okText.isEmpty())
        ok->setText(okText);
    if (QAbstractButton* cancel = box.button(QMessageBox::Cancel); cancel && !cancelText.isEmpty())
        cancel->setText(cancelText);
    // Escape and the close button must mean Cancel here, not No, which would let the caller carry
    // on.
    if (style.buttons == MessageButtons::YesNoCancel || style.buttons == MessageButtons::OkCancel)
        box.setEscapeButton(QMessageBox::Cancel);
    const int answer = box.exec();
    RepaintBehind(owner);
    return AnswerFor(answer);
}

int QtMessageSink::Show(const QString& caption, const QString& text, MessageStyle style, int)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !qobject_cast<QApplication*>(app))
        return StderrMessageSink().Show(caption, text, style, 0);
    // A blocking queued call from the GUI thread to itself would deadlock, so this case calls
    // directly.
    if (QThread::currentThread() == app->thread())
        return ShowOnGuiThread(caption, text, style);
    // The lambda may capture by reference because this thread waits until it has run. The answer
    // stays cancel if the call cannot be made.
    int answer = IDCANCEL;
    QMetaObject::invokeMethod(app, [&] { answer = ShowOnGuiThread(caption, text, style); },
                              Qt::BlockingQueuedConnection);
    return answer;
}
