#pragma once

#include "FileChooser.h"

// The file-open dialog of the desktop: existing files only, one or several.
class QtFileChooser final : public FileChooser {
public:
    bool Choose(QWidget* owner, const FileChooserRequest& request, QStringList* files) override;
};
