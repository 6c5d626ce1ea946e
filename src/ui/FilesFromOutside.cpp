#include "FilesFromOutside.h"

#include "DropErea.h"
#include "app/JobMessage.h"
#include "app/MessageNumbers.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

// How often to look again while something modal stands in front of the window.
constexpr int RetryMs = 100;

} // namespace

void DropWhenFree(DropErea* target, const QStringList& paths, const Messenger& messages)
{
    if (!target)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != target->window()) {
        QPointer<DropErea> guarded(target);
        QTimer::singleShot(RetryMs, target, [guarded, paths, messages] { DropWhenFree(guarded, paths, messages); });
        return;
    }
    QStringList files;
    for (const QString& path : paths) {
        if (QFileInfo(path).isFile())
            files.append(path);
        else
            messages.Show({Msg::NoSuchFile, {path}});
    }
    // Exactly what a drop from the file manager does, whatever the files are.
    Q_EMIT target->FilesDropped(files, false);
}
