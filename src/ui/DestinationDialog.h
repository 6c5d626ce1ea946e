#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

// The folder browser a presentation's destination is chosen in: a tree of the file system's
// folders under a title, starting on a given folder. OK is enabled only for a folder that may
// hold a saved presentation: never the working folder or anything inside it.
class DestinationDialog final : public QDialog {
    Q_OBJECT

public:
    DestinationDialog(const QString& title, const QString& startFolder, const QString& workingFolder,
                      QWidget* parent = nullptr);

    // Selects a folder as a click in the tree would.
    void SelectFolder(const QString& folder);
    QString SelectedFolder() const;

    QPushButton* OkButton() const { return m_ok; }
    QTreeView* Tree() const { return m_tree; }

    void accept() override;

private:
    void OnSelectionChanged();

    QString m_workingFolder;
    QFileSystemModel* m_model;
    QTreeView* m_tree;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

// Chooses the destination folder of a save under a new name; tests put a scripted one in its
// place so none waits for a click.
class DestinationChooser {
public:
    virtual ~DestinationChooser() = default;
    // True with the chosen folder's path; false when the user cancelled.
    virtual bool Choose(QWidget* owner, const QString& title, QString* folder) = 0;
};

// The real browser: starts on the removable medium, else the documents folder.
class DestinationDialogChooser final : public DestinationChooser {
public:
    explicit DestinationDialogChooser(std::function<QString()> workingFolder)
        : m_workingFolder(std::move(workingFolder)) {}
    bool Choose(QWidget* owner, const QString& title, QString* folder) override;

private:
    std::function<QString()> m_workingFolder;
};

// Where the browser starts: the removable medium FindRemovableDrive chooses, else the user's
// documents folder when it exists, else nothing.
QString DestinationStartFolder();
