#include "DropCommands.h"

#include "AddImagesCommands.h"
#include "ConvertCommands.h"
#include "MainDialog.h"
#include "session/DropOutcome.h"
#include "app/JobMessage.h"
#include "session/Session.h"

void DropCommands::FilesDropped(const QStringList& paths, bool ctrlHeld)
{
    m_window.raise();
    m_window.activateWindow();
    m_session.AddImages.CtrlNotHeld = !ctrlHeld;
    QStringList& images = m_session.AddImages.DroppedFiles;
    images = paths;
    QStringList presentations = PresentationFiles(paths);
    QStringList decks;
    ExtensionFilter(images, decks);
    MainDialog::SortByName(images);
    MainDialog::SortByName(decks);
    MainDialog::SortByName(presentations);

    const DropOutcome outcome =
        ChooseDropOutcome(m_session.State(), m_session.PowerPointAvailable, decks, presentations, images);
    ShowJobMessages(outcome.notices);
    switch (outcome.action) {
    case DropOutcome::Action::OpenPresentation:
        images.clear();
        m_window.OpenPresentationFile(outcome.presentation);
        m_window.ThumbnailFocus();
        break;
    case DropOutcome::Action::ConvertDeck:
        m_convert.ConvertDroppedDeck(outcome.deck);
        break;
    case DropOutcome::Action::AddImages:
        m_addImages.AddDroppedImages();
        break;
    case DropOutcome::Action::FocusOnly:
        m_window.ThumbnailFocus();
        break;
    }
}
