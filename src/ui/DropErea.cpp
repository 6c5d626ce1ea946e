/*
 * Turns drags over the frame into one signal carrying local paths. Enter, move and drop share the
 * same extraction, so a drag is accepted exactly when a drop would deliver something.
 */
#include "DropErea.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

QStringList LocalFiles(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        // Other URLs are skipped singly: a mixed drop still delivers its local files.
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

} // namespace

DropErea::DropErea(QWidget* parent)
    : QGroupBox(parent)
{
    setAcceptDrops(true);
}

void DropErea::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void DropErea::dragMoveEvent(QDragMoveEvent* event)
{
    if (!LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void DropErea::dropEvent(QDropEvent* event)
{
    const QStringList paths = LocalFiles(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    Q_EMIT FilesDropped(paths, event->modifiers().testFlag(Qt::ControlModifier));
}
