#include "OpenCommands.h"

void OpenCommands::Open()
{
    // Opening a stored presentation: comes with the open command.
}
