#include "OpenCommands.h"

#include "MainDialog.h"
#include "ThumbnailOperations.h"
#include "WaitCursor.h"
#include "session/Session.h"
#include "session/OpenPresentation.h"

void OpenCommands::Open()
{
    if (!m_window.OfferToSave())
        return;
    QStringList chosen;
    if (!m_window.FileSelection(FileSelectionMode::Presentation, chosen) || chosen.isEmpty())
        return;
    OpenChosen(chosen.first());
}

void OpenCommands::OpenFile(const QString& path)
{
    if (!m_window.OfferToSave())
        return;
    OpenChosen(path);
}

void OpenCommands::OpenChosen(const QString& path)
{
    m_window.repaint();
    if (m_session.State() != AppState::Empty)
        m_window.DiscardPresentation();

    WaitCursor wait;
    m_window.repaint();
    switch (LoadPresentation(m_session, path)) {
    case OpenResult::Unreadable:
        return;
    case OpenResult::Fatal:
        m_window.RequestClose();
        return;
    case OpenResult::Opened:
        break;
    }
    m_window.UpdateTitle(m_session.PresentationPath);
    m_window.Thumbnails().ReloadThumbnails(0);
    m_window.Thumbnails().SelectThumbnail(0);
    m_window.UpdateCounter();
    // After the selection: the move commands depend on which image is selected.
    m_window.CommandState(AppState::Saved);
    m_window.repaint();
}
