#pragma once

#include "FileChooser.h"

class QFileDialog;

// The file-open dialog: existing files only, one or several. Qt's own dialog rather than the
// desktop's, so that it speaks the language of the program's texts and shows its columns whole.
class QtFileChooser final : public FileChooser {
public:
    bool Choose(QWidget* owner, const FileChooserRequest& request, QStringList* files) override;
};

// Sets the dialog up for the request, before it is shown; the tests look at it without a click.
void PrepareFileDialog(QFileDialog& dialog, const FileChooserRequest& request);
