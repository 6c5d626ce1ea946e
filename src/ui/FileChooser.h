#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// One request for the file-open dialog.
struct FileChooserRequest {
    QString title;
    QString filter;        // the program's filter text: "description|pattern;pattern||"
    QString extraFilter;   // entries of ours offered after those, in the same form
    QString startFolder;
    bool multiple = false;
};

// Lets the user pick existing files. The window uses the system's dialog; tests answer from a
// script, so no test ever waits for a click.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Fills files with full paths and returns true when the user confirmed.
    virtual bool Choose(QWidget* owner, const FileChooserRequest& request, QStringList* files) = 0;
};

// The filter text in Qt's form, "description (*.a *.b)", one filter per entry.
QStringList QtNameFilters(const QString& filter);
