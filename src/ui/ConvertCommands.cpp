/*
 * Passes the first file chosen to the controller, or does nothing on cancel.
 */
#include "ConvertCommands.h"

#include "CommandWindow.h"

void ConvertCommands::Convert()
{
    QStringList chosen;
    if (!m_window.FileSelection(FileSelectionMode::PowerPoint, chosen) || chosen.isEmpty())
        return;
    m_controller.ConvertDeck(chosen.first(), false);
}
