#pragma once

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

// Drops urls on the middle of target as a file manager would: the drag enters, then the drop.
// False when the target did not take the drag (the drop is then not sent).
inline bool DropFiles(QWidget* target, const QList<QUrl>& urls, Qt::KeyboardModifiers modifiers = {})
{
    QMimeData data;
    data.setUrls(urls);
    const QPointF centre = QRectF(target->rect()).center();
    QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, modifiers);
    enter.setAccepted(false);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &drop);
    return true;
}
