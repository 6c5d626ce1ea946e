#include "SaveCommands.h"

#include "MainDialog.h"
#include "ThumbnailOperations.h"
#include "app/Session.h"

void SaveCommands::Save()
{
    // Overwrite save: comes with the save commands.
}

void SaveCommands::SaveAs()
{
    // Save under a new name: comes with the save commands.
}

bool SaveCommands::OfferToSaveOnClose()
{
    // Until the save commands exist there is nothing to offer: empty the strip and close.
    if (m_session.State() != AppState::Empty)
        m_window.Thumbnails().ClearThumbnails();
    return true;
}
