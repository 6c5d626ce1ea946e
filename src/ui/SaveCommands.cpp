/*
 * Passes both save commands straight to the controller and keeps no state of its own.
 */
#include "SaveCommands.h"

#include "session/PresentationController.h"

void SaveCommands::Save()
{
    m_controller.Save();
}

void SaveCommands::SaveAs()
{
    m_controller.SaveAs();
}
