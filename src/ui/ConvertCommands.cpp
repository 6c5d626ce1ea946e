#include "ConvertCommands.h"

#include "KVCATDlg.h"
#include "MainDialog.h"
#include "ThumbnailOperations.h"
#include "WaitCursor.h"
#include "session/Session.h"
#include "session/ConversionJob.h"
#include "conversion/ConversionSource.h"
#include "conversion/ConversionWorker.h"
#include "document/PresentationFile.h"

#include <QFileInfo>

void ConvertCommands::Convert()
{
    QStringList chosen;
    if (!m_window.FileSelection(FileSelectionMode::PowerPoint, chosen) || chosen.isEmpty())
        return;
    ConvertDeck(chosen.first(), false);
}

void ConvertCommands::ConvertDroppedDeck(const QString& deckPath)
{
    ConvertDeck(deckPath, true);
}

void ConvertCommands::ConvertDeck(const QString& deckPath, bool dropped)
{
    m_session.ConversionSourcePath = deckPath;
    m_session.SetState(AppState::Converting);
    m_window.CommandState(AppState::Converting);

    Session& session = m_session;
    ConversionResult result;
    KVCATDlg progress(AppState::Converting,
                      [&session, &result](const JobReport& report, const WorkerStatusFlag& status) {
                          return ConversionJob(session, report, status, &result);
                      });
    // Slides made while the office still exports later ones are shown at once.
    QObject::connect(&progress, &KVCATDlg::ItemsReady, &m_window,
                     [this](const QStringList& names) { m_window.Thumbnails().ShowFiles(names); });
    const int outcome = progress.exec();
    progress.JoinWorker();
    if (outcome != IDOK) {
        // The deck could not be opened at all; its message has been shown.
        m_session.SetState(AppState::Empty);
        m_window.RequestClose();
        return;
    }
    if ((result.cancelled || result.noSlides) && result.slideCount == 0) {
        // Cancelled while the office still read the deck, or a deck without slides (the user
        // has been told): nothing was converted, so there is no presentation to keep. Back to
        // the empty window, ready for another deck.
        m_session.Document().Reset();
        m_session.SetState(AppState::Empty);
        m_window.CommandState(AppState::Empty);
        return;
    }

    const WaitCursor wait;
    m_window.repaint();
    if (dropped
        && !WritePresentationFile(m_session.Document(), m_session.WorkingFolder(),
                                  QFileInfo(deckPath).completeBaseName())) {
        m_session.SetState(AppState::Empty);
        m_window.RequestClose();
        return;
    }
    m_session.SetState(AppState::Unsaved);
    m_session.PresentationPath = PresentationPathForDeck(m_session.ConversionSourcePath);
    m_window.UpdateTitle(m_session.PresentationPath);
    m_window.Thumbnails().ReloadThumbnails(0);
    m_window.Thumbnails().SelectThumbnail(0);
    // The commands follow the selection just made (the strip reports none the program makes).
    m_window.CommandState(AppState::Unsaved);
    m_window.UpdateCounter();
    if (dropped)
        m_window.ThumbnailFocus();
}
