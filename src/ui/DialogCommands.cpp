#include "DialogCommands.h"

void DialogCommands::PresentationSettings()
{
    // The slide-show settings dialog comes with its own issue.
}

void DialogCommands::Options()
{
    // The options dialog comes with its own issue.
}

void DialogCommands::Help()
{
    // There is no help file; the item stays disabled in every state.
}

void DialogCommands::Version()
{
    // The version dialog comes with its own issue.
}
