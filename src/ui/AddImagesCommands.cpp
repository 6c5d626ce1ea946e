#include "AddImagesCommands.h"

#include "app/Session.h"

void AddImagesCommands::AddImages()
{
    // Adding images: comes with the adding-images command.
}

void AddImagesCommands::FilesDropped(const QStringList& paths, bool ctrlHeld)
{
    // The drop's inputs are kept for the add-images job; handling dropped decks and images comes
    // with the adding-images command.
    m_session.AddImages.CtrlNotHeld = !ctrlHeld;
    m_session.AddImages.DroppedFiles = paths;
}
