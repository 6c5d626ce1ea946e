#pragma once

#include "ui/DestinationDialog.h"
#include "ui/FileChooser.h"
#include "ui/KVSaveDlg.h"

#include <QAbstractButton>
#include <QList>
#include <QStringList>
#include <QTest>

// The window's dialogs answered from a script, so that no test waits for a click. Each records
// what it was asked.

// The file dialog answered with one prepared path (or a cancel); remembers what it was asked.
class OneFileChooser final : public FileChooser {
public:
    QString answer;
    FileChooserRequest asked;
    bool Choose(QWidget*, const FileChooserRequest& request, QStringList* files) override
    {
        asked = request;
        if (answer.isEmpty())
            return false;
        *files = {answer};
        return true;
    }
};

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

// Clicks a radio button on its mark: a click beside its text does not count.
inline void ClickMark(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}
