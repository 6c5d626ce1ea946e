/*
 * Forwards each edit to the controller, reading the strip's state afresh for those that need it.
 */
#include "EditCommands.h"

#include "CommandWindow.h"

void EditCommands::Clear()
{
    m_controller.Clear();
}

void EditCommands::Undo()
{
    m_controller.Undo();
}

void EditCommands::Delete()
{
    m_controller.Delete(m_window.Strip());
}

void EditCommands::MoveEarlier()
{
    // A negative step moves towards the start.
    m_controller.MoveSelected(-1, m_window.Strip());
}

void EditCommands::MoveLater()
{
    m_controller.MoveSelected(1, m_window.Strip());
}

void EditCommands::MoveTo(int from, int to)
{
    m_controller.MoveTo(from, to, m_window.Strip().firstVisible);
}
