#include "QtFileChooser.h"

#include <QFileDialog>

bool QtFileChooser::Choose(QWidget* owner, const FileChooserRequest& request, QStringList* files)
{
    QFileDialog dialog(owner, request.title, request.startFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // The description already names its patterns; Qt need not repeat them.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilters(QtNameFilters(request.filter) + QtNameFilters(request.extraFilter));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    *files = chosen;
    return true;
}
