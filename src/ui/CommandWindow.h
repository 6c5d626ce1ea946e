#pragma once

#include <QStringList>

class QWidget;

// Which files the file-open dialog asks for.
enum class FileSelectionMode { Presentation, Images, PowerPoint };

// What the window's commands need of the window: the file-open dialog, the widget their own
// dialogs belong to, and its close. MainDialog implements it; the commands change the
// presentation only through PresentationController.
class CommandWindow {
public:
    virtual ~CommandWindow() = default;

    // The user chooses files of mode's kind; ctrlHeld, when given, tells whether Ctrl was held
    // when the choice was made. False when nothing was chosen.
    virtual bool FileSelection(FileSelectionMode mode, QStringList& result, bool* ctrlHeld = nullptr) = 0;
    // The window, as the owner of a command's dialogs.
    virtual QWidget& Widget() = 0;
    // Closes the window through its close path once the running command has returned.
    virtual void RequestClose() = 0;
};
