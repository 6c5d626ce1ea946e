#include "EditCommands.h"

void EditCommands::Clear()
{
    // Clearing the presentation: comes with the editing commands.
}

void EditCommands::Undo()
{
    // Undo: comes with the editing commands.
}

void EditCommands::Delete()
{
    // Deleting the selected image: comes with the editing commands.
}

void EditCommands::MoveEarlier()
{
    // Moving the selected image: comes with the editing commands.
}

void EditCommands::MoveLater()
{
    // Moving the selected image: comes with the editing commands.
}
