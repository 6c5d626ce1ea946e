/*
 * Brings the window forward before the controller handles the drop with the strip's state.
 */
#include "DropCommands.h"

#include "CommandWindow.h"

#include <QWidget>

void DropCommands::FilesDropped(const QStringList& paths, bool ctrlHeld)
{
    m_window.Widget().raise();
    m_window.Widget().activateWindow();
    m_controller.DropFiles(paths, ctrlHeld, m_window.Strip());
}
