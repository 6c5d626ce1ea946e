#pragma once

#include <QString>
#include <QStringList>

class TextTable;

class QWidget;

// One request for the file-open dialog.
struct FileChooserRequest {
    QString title;
    QString allKindsFilter; // offered first and selected: every kind this selection takes
    QString filter;         // the selection's own filter text: "description|pattern;pattern||"
    QString startFolder;
    bool multiple = false;
};

// Lets the user pick existing files. The window uses its own file dialog; tests answer from a
// script, so no test ever waits for a click.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Fills files with full paths and returns true when the user confirmed.
    virtual bool Choose(QWidget* owner, const FileChooserRequest& request, QStringList* files) = 0;
};

// The filter text in Qt's form, "description (*.a *.b)", one filter per entry.
QStringList QtNameFilters(const QString& filter);

// A filter text of one entry for the given extensions (".jpg", ...): the description is the text
// of message number with "%s" filled by the patterns, "*.jpg;*.jpeg".
QString ExtensionsFilter(const TextTable& texts, int message, const QStringList& extensions);
