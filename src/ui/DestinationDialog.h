#pragma once

#include "app/Messenger.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QFileSystemModel;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class QTreeView;

// A place listed above the folder tree, as file managers list them: a removable medium, the
// documents folder, the home folder.
struct DestinationPlace {
    QString name;
    QString folder;
};

// The folder browser a presentation's destination is chosen in: the places, a tree of the file
// system's folders under a title, opened on the start folder (expanded, scrolled to and selected)
// and the chosen folder's whole path. OK is enabled only for a folder that may hold a saved
// presentation: never the working folder or anything inside it, never a system folder.
class DestinationDialog final : public QDialog {
    Q_OBJECT

public:
    // A folder that cannot be made is said through messages.
    DestinationDialog(const QString& title, const QString& startFolder, const QString& workingFolder,
                      Messenger messages, const QList<DestinationPlace>& places = {}, QWidget* parent = nullptr);

    // Selects a folder as a click in the tree would, opening the folders above it.
    void SelectFolder(const QString& folder);
    QString SelectedFolder() const;

    QPushButton* OkButton() const { return m_ok; }
    QPushButton* NewFolderButton() const { return m_newFolder; }
    QTreeView* Tree() const { return m_tree; }
    QListWidget* Places() const { return m_places; }
    QLabel* PathLabel() const { return m_path; }

    // Makes a new folder in the selected one and selects it, its name ready to be changed.
    void MakeNewFolder();

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSelectionChanged();
    void KeepSelectionInSight();
    bool Allowed(const QString& folder) const;

    QString m_workingFolder;
    Messenger m_messages;
    bool m_following = true;   // the start folder is kept in sight until the user takes over
    QTimer* m_follow = nullptr;
    QFileSystemModel* m_model;
    QListWidget* m_places;
    QTreeView* m_tree;
    QLabel* m_path;
    QPushButton* m_newFolder;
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
    // messages outlive the chooser.
    DestinationDialogChooser(std::function<QString()> workingFolder, const Messenger& messages)
        : m_workingFolder(std::move(workingFolder)), m_messages(messages) {}
    bool Choose(QWidget* owner, const QString& title, QString* folder) override;

private:
    std::function<QString()> m_workingFolder;
    const Messenger& m_messages;
};

// Where the browser starts: the removable medium FindRemovableDrive chooses, else the user's
// documents folder when it exists, else the home folder; never a system folder, so it may be
// empty.
QString DestinationStartFolder(const TextTable& texts);

// The places listed above the tree: the ready removable media, then the documents and home
// folders that exist.
QList<DestinationPlace> DestinationPlaces(const TextTable& texts);
