#pragma once

#include "CommandWindow.h"
#include "session/AppState.h"
#include "session/PresentationController.h"
#include "session/PresentationObserver.h"

#include <QDialog>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

class CIkThumb;
class DropErea;
class Session;
class FileChooser;
class QAction;
class QLabel;
class QPushButton;
class QToolBar;
class QUrl;
class ThumbnailOperations;
class SaveNameAsker;
class DestinationChooser;
class WindowCommands;
class WindowUser;

// What the window needs from outside; tests put their own in.
struct MainDialogServices {
    FileChooser* chooser = nullptr;              // the system's file dialog when null
    std::function<bool()> ctrlHeld;              // the Ctrl key right now; the keyboard when null
    SaveNameAsker* nameAsker = nullptr;          // the save-name dialog when null
    DestinationChooser* destinations = nullptr;  // the destination folder browser when null
    std::function<bool(const QUrl&)> openUrl;    // opens a web address; the desktop's browser when null
};

// The program's only top-level window: menu, toolbar, the thumbnail strip with its drop target,
// the position counter, the picture of the empty window and the save button. Every command
// arrives here on the GUI thread and goes to the window's WindowCommands, which calls the
// window's PresentationController on the session the window was given. The window shows what
// the controller tells it, and what the user does to the strip (a click on a thumbnail, a scroll,
// a drag) goes to the controller as a request.
class MainDialog final : public QDialog, public CommandWindow, public PresentationObserver {
    Q_OBJECT

public:
    using Services = MainDialogServices;

    explicit MainDialog(Session& session, Services services = {}, QWidget* parent = nullptr);
    ~MainDialog() override;

    // Operations the commands share.
    void CommandState(AppState state);
    void UpdateTitle(const QString& path);
    void UpdateCounter();
    void ThumbnailFocus();
    // ctrlHeld, when given, tells whether Ctrl was held when the choice was made.
    bool FileSelection(FileSelectionMode mode, QStringList& result, bool* ctrlHeld = nullptr) override;
    static void SortByName(QStringList& list);
    ThumbnailOperations& Thumbnails() { return *m_thumbnails; }
    QWidget& Widget() override { return *this; }
    PresentationController& Controller() { return *m_controller; }

    // What the controller tells the window.
    void StateChanged(AppState state) override { CommandState(state); }
    void TitleChanged(const QString& path) override { UpdateTitle(path); }
    void CounterChanged() override { UpdateCounter(); }
    void ImagesReplaced(StripPosition strip) override;
    void ImagesChanged(StripPosition strip) override;
    void StripChanged(StripPosition strip) override;
    void ImagesCleared() override;
    void SlidesMade(const QStringList& names) override;
    void FocusOnImages() override { ThumbnailFocus(); }
    void BusyChanged(bool busy) override;
    void CloseRequested() override { RequestClose(); }

    // Runs a command as its menu item, button or key would.
    void RunCommand(int command);
    // Closes the window through its close path once the running command has returned.
    void RequestClose() override;
    // Offers to save unsaved changes before a command throws the presentation away; false
    // when the command must stop.
    bool OfferToSave();
    // Opens the .plf at path as the open command does once a file is chosen (after offering
    // to save): for a dropped file or one named on the command line.
    void OpenPresentationFile(const QString& path);

    // Keeps the window's size and maximised state in the settings, for the next run.
    void RememberSize();

    Session& CurrentSession() const { return m_session; }
    bool MainWindowActive() const { return m_mainWindowActive != 0; }

    // The window's parts, for the commands and the tests.
    QAction* MenuAction(int command) const { return m_menuActions.value(command); }
    QAction* ToolbarAction(int command) const { return m_toolActions.value(command); }
    QList<QAction*> MenuBarActions() const;
    QToolBar* ToolBar() const { return m_toolBar; }
    QPushButton* SaveButton() const { return m_saveButton; }
    QLabel* Counter() const { return m_counter; }
    QLabel* EmptyPicture() const { return m_picture; }
    QLabel* EmptyHint() const { return m_emptyHint; }
    CIkThumb* ThumbnailList() const { return m_list; }
    DropErea* DropTarget() const { return m_drop; }

public Q_SLOTS:
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenu();
    void CreateToolBar();
    void LayOut();
    void RestoreSize();
    // Selects and scrolls the strip as the session has it, once its thumbnails are shown.
    void ShowStrip(StripPosition strip);

    Session& m_session;
    Services m_services;
    std::unique_ptr<FileChooser> m_ownChooser;
    std::uint8_t m_mainWindowActive = 0;
    QHash<int, QAction*> m_menuActions;
    QHash<int, QAction*> m_toolActions;
    QWidget* m_menuBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_counter = nullptr;
    DropErea* m_drop = nullptr;
    CIkThumb* m_list = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_emptyHint = nullptr;   // what to do first, over the empty window's picture
    QPushButton* m_saveButton = nullptr;
    QWidget* m_listWindow = nullptr;   // the strip's focus window, asked once
    // While the window shows what the controller said, what the strip does (scrolling, losing
    // its selection as it reloads) is not the user's.
    bool m_showing = false;
    std::unique_ptr<ThumbnailOperations> m_thumbnails;
    std::unique_ptr<WindowUser> m_user;
    std::unique_ptr<PresentationController> m_controller;
    std::unique_ptr<WindowCommands> m_commands;
};
