#include "QtFileChooser.h"

#include "RepaintBehind.h"
#include "app/NearestExistingFolder.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

#include <algorithm>

namespace {

// Name takes the room left; size, type and date are as wide as what they show, whatever the
// language of their texts and dates.
void SizeColumnsToContents(QFileDialog& dialog)
{
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!details)
        return;
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

// Large enough that names are read whole beside their columns, within the screen.
void SizeDialog(QFileDialog& dialog)
{
    const QFontMetrics metrics = dialog.fontMetrics();
    QSize size(metrics.averageCharWidth() * 110, metrics.height() * 30);
    size = size.expandedTo(dialog.sizeHint());
    if (const QScreen* screen = dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    dialog.resize(size);
}

} // namespace

void PrepareFileDialog(QFileDialog& dialog, const FileChooserRequest& request)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowTitle(request.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setViewMode(QFileDialog::Detail);
    // The description already names its patterns; Qt need not repeat them.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    const QStringList filters = QtNameFilters(request.allKindsFilter) + QtNameFilters(request.filter);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.first());
    dialog.setDirectory(NearestExistingFolder(request.startFolder));
    SizeColumnsToContents(dialog);
    SizeDialog(dialog);
}

bool QtFileChooser::Choose(QWidget* owner, const FileChooserRequest& request, QStringList* files)
{
    QFileDialog dialog(owner);
    PrepareFileDialog(dialog, request);
    const int result = dialog.exec();
    RepaintBehind(owner);
    if (result != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    *files = chosen;
    return true;
}
