/*
 * Checks for room before opening the file selection, then sorts the chosen files by name and
 * passes them on with the strip's position.
 */
#include "AddImagesCommands.h"

#include "CommandWindow.h"
#include "app/SortByName.h"

void AddImagesCommands::AddImages()
{
    if (!m_controller.HasRoomForImages())
        return;
    QStringList files;
    bool ctrlHeld = false;
    if (!m_window.FileSelection(FileSelectionMode::Images, files, &ctrlHeld))
        return;
    SortByName(files);
    m_controller.AddImages(files, ctrlHeld, m_window.Strip());
}
