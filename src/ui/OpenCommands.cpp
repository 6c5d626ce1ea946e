/*
 * Stops before the controller opens anything when the save offer or file choice fails.
 */
#include "OpenCommands.h"

#include "CommandWindow.h"

void OpenCommands::Open()
{
    if (!m_controller.OfferToSave())
        return;
    QStringList chosen;
    if (!m_window.FileSelection(FileSelectionMode::Presentation, chosen) || chosen.isEmpty())
        return;
    m_controller.OpenChosen(chosen.first());
}
