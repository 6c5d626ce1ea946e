#pragma once

#include "ui/DestinationDialog.h"
#include "ui/FileChooser.h"
#include "ui/KVSaveDlg.h"

#include <QList>
#include <QStringList>

// The window's dialogs answered from a script, so that no test waits for a click. Each records
// what it was asked.

// The file dialog; an empty answer (or none left) is a Cancel.
class ScriptedChooser final : public FileChooser {
public:
    QList<FileChooserRequest> requests;
    QList<QStringList> answers;

    bool Choose(QWidget*, const FileChooserRequest& request, QStringList* files) override
    {
        requests.append(request);
        if (answers.isEmpty())
            return false;
        const QStringList answer = answers.takeFirst();
        if (answer.isEmpty())
            return false;
        *files = answer;
        return true;
    }
};

// The save-name dialog; an empty answer (or none left) is a Cancel.
class ScriptedNames final : public SaveNameAsker {
public:
    QStringList answers;
    QStringList asked;

    bool Ask(QWidget*, const QString& initialName, QString* name) override
    {
        asked.append(initialName);
        if (answers.isEmpty() || answers.first().isEmpty()) {
            if (!answers.isEmpty())
                answers.removeFirst();
            return false;
        }
        *name = answers.takeFirst();
        return true;
    }
};

// The destination folder browser; an empty answer (or none left) is a Cancel.
class ScriptedDestinations final : public DestinationChooser {
public:
    QStringList answers;
    QStringList titles;

    bool Choose(QWidget*, const QString& title, QString* folder) override
    {
        titles.append(title);
        if (answers.isEmpty())
            return false;
        *folder = answers.takeFirst();
        return !folder->isEmpty();
    }
};
