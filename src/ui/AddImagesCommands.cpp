#include "AddImagesCommands.h"

#include "KVCATDlg.h"
#include "MainDialog.h"
#include "ThumbnailOperations.h"
#include "WaitCursor.h"
#include "app/MessageNumbers.h"
#include "app/Messages.h"
#include "session/Session.h"
#include "app/StringTable.h"
#include "app/TextPaths.h"
#include "session/AddImagesJob.h"
#include "document/PresentationFile.h"

void AddImagesCommands::AddImages()
{
    if (m_session.Document().Count() >= MaxImages) {
        ShowMessage(Msg::TooManyImages);
        return;
    }
    QStringList& files = m_session.AddImages.DroppedFiles;
    files.clear();
    if (!m_window.FileSelection(FileSelectionMode::Images, files))
        return;
    MainDialog::SortByName(files);
    RunAddImages();
}

void AddImagesCommands::AddDroppedImages()
{
    const qsizetype dropped = m_session.AddImages.DroppedFiles.size();
    if (m_session.Document().Count() + dropped > MaxImages) {
        ShowMessage(Msg::TooManyImages);
        return;
    }
    if (dropped == 0 || RunAddImages())
        m_window.ThumbnailFocus();
}

bool AddImagesCommands::RunAddImages()
{
    AddImagesInput& input = m_session.AddImages;
    const Presentation& document = m_session.Document();
    ThumbnailOperations& strip = m_window.Thumbnails();
    const int countBefore = document.Count();
    const int selected = strip.FirstSelectedThumbnail();
    int position = selected;
    if (!input.CtrlNotHeld && position > 0) {
        // Before the selected image is after the one before it.
        --position;
        input.CtrlNotHeld = true;
    }
    const AppState previous = m_session.State();
    input.NewPresentation = previous == AppState::Empty;
    input.InsertPosition = position;
    m_session.SetState(AppState::AddingImages);
    m_window.CommandState(AppState::AddingImages);

    Session& session = m_session;
    KVCATDlg progress(AppState::AddingImages, [&session](const JobReport& report, const WorkerStatusFlag& status) {
        return AddImagesJob(session, report, status);
    });
    const int outcome = progress.exec();
    progress.JoinWorker();
    if (outcome != IDOK) {
        if (previous == AppState::Empty) {
            m_session.SetState(AppState::Empty);
            m_window.RequestClose();
            return false;
        }
        // The working folder failed. The job has shown why and put the presentation back as
        // it was: the user keeps working on it.
        m_session.SetState(previous);
        m_window.CommandState(previous);
        strip.RefreshThumbnails(strip.FirstVisibleThumbnail());
        strip.SelectThumbnail(selected);
        m_window.UpdateCounter();
        return true;
    }

    const WaitCursor wait;
    m_window.repaint();
    m_session.SetState(previous);
    const int count = document.Count();
    if (previous == AppState::Empty) {
        const QString name = LoadText(Msg::NewPresentationName);
        if (!WritePresentationFile(document, m_session.WorkingFolder(), name)) {
            m_session.SetState(AppState::Empty);
            m_window.RequestClose();
            return false;
        }
        m_session.PresentationPath = JoinPath(m_session.WorkingFolder(), name + QStringLiteral(".plf"));
        m_session.SetState(AppState::Unsaved);
        m_window.UpdateTitle(name + QStringLiteral(".plf"));
        strip.ReloadThumbnails(0);
        strip.BringIntoView(count - 1);
        strip.SelectThumbnail(count - 1);
        // The commands follow the selection just made (the strip reports none the program makes).
        m_window.CommandState(AppState::Unsaved);
        m_window.UpdateCounter();
        return true;
    }

    strip.RefreshThumbnails(strip.FirstVisibleThumbnail());
    // The last image of the run is selected and shown. Without a selection the run went to
    // the end; when every file was passed over, the selection stays where it was.
    const int added = count - countBefore;
    int last = selected;
    if (added > 0)
        last = position == -1 ? count - 1 : position + added - (input.CtrlNotHeld ? 0 : 1);
    strip.BringIntoView(last);
    strip.SelectThumbnail(last);
    const AppState now = previous == AppState::Unsaved ? AppState::Unsaved : AppState::Modified;
    m_session.SetState(now);
    m_window.CommandState(now);
    m_window.UpdateCounter();
    return true;
}
