#include "SaveCommands.h"

#include "DestinationDialog.h"
#include "KVCATDlg.h"
#include "KVSaveDlg.h"
#include "MainDialog.h"
#include "app/MessageFormat.h"
#include "ThumbnailOperations.h"
#include "WaitCursor.h"
#include "app/MessageNumbers.h"
#include "app/Messages.h"
#include "session/Session.h"
#include "app/StringTable.h"
#include "app/TextPaths.h"
#include "document/SaveAs.h"
#include "document/SaveToFolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool HasUnsavedChanges(AppState state)
{
    return state == AppState::Unsaved || state == AppState::Modified;
}

} // namespace

SaveCommands::SaveCommands(Session& session, MainDialog& window, SaveNameAsker* nameAsker,
                           DestinationChooser* destinations)
    : m_session(session)
    , m_window(window)
    , m_nameAsker(nameAsker)
    , m_destinations(destinations)
{
    const auto workingFolder = [&session] { return session.WorkingFolder(); };
    if (!m_nameAsker) {
        m_ownNameAsker = std::make_unique<KVSaveDlgAsker>(workingFolder);
        m_nameAsker = m_ownNameAsker.get();
    }
    if (!m_destinations) {
        m_ownDestinations = std::make_unique<DestinationDialogChooser>(workingFolder);
        m_destinations = m_ownDestinations.get();
    }
}

SaveCommands::~SaveCommands() = default;

SaveResult SaveCommands::Store(const QString& base, AppState mode, Replacing replacing)
{
    m_session.SetState(mode);
    m_window.CommandState(mode);
    MainDialog& window = m_window;
    return SaveToFolder(
        m_session.Document(), m_session.WorkingFolder(), base,
        [&window, mode](const JobFunction& job) {
            KVCATDlg progress(mode, job, &window);
            progress.exec();
        },
        replacing);
}

SaveResult SaveCommands::StoreAndSettle(const QString& base, AppState mode, AppState stateOnFailure,
                                        Replacing replacing)
{
    const SaveResult result = Store(base, mode, replacing);
    switch (result) {
    case SaveResult::Fatal:
        m_session.SetState(AppState::Empty);
        m_window.RequestClose();
        break;
    case SaveResult::Success:
        m_session.SetState(AppState::Saved);
        m_session.LastPresentationFolder = FolderOfPath(base);
        break;
    case SaveResult::FailureIntact:
        m_session.SetState(stateOnFailure);
        m_window.CommandState(stateOnFailure);
        m_saveOutcome = 0;
        break;
    }
    return result;
}

void SaveCommands::Save()
{
    const AppState state = m_session.State();
    if (state == AppState::Unsaved) {
        SaveAs();
        return;
    }
    if (state != AppState::Modified)
        return;

    const QString base = WithoutExtension(m_session.PresentationPath);
    WaitCursor wait;
    if (StoreAndSettle(base, AppState::Saving, AppState::Modified) != SaveResult::Success)
        return;
    m_window.CommandState(m_session.State());
    m_window.UpdateCounter();
    m_session.PresentationPath = base + QStringLiteral(".plf");
    m_window.UpdateTitle(m_session.PresentationPath);
}

void SaveCommands::EndWithoutSaving()
{
    m_saveOutcome = 0;
    m_window.ThumbnailFocus();
}

void SaveCommands::SaveAs()
{
    const AppState before = m_session.State();
    QString proposed = QFileInfo(m_session.PresentationPath).fileName();
    const auto mayReplace = [] { return ShowMessage(Msg::ReplaceExisting) == IDYES; };
    // A save as that fails leaves the presentation where it was: the same name, path and state.
    const auto store = [this, before](const QString& base, Replacing replacing) {
        const QString formerFolder = m_session.PresentationFolder;
        m_session.PresentationFolder = FolderOfPath(base);
        WaitCursor wait;
        const SaveResult result = StoreAndSettle(base, AppState::SavingAs, before, replacing);
        if (result == SaveResult::FailureIntact)
            m_session.PresentationFolder = formerFolder;
        return result;
    };
    SaveAsOutcome outcome;
    do {
        QString name;
        if (!m_nameAsker->Ask(&m_window, proposed, &name))
            return EndWithoutSaving();
        QString chosen;
        if (!m_destinations->Choose(&m_window, LoadText(Msg::ChooseDestinationPrompt), &chosen))
            return EndWithoutSaving();
        proposed = name + QStringLiteral(".plf");
        outcome = ::SaveAs(chosen, name, mayReplace, store);
    } while (outcome.end == SaveAsOutcome::End::ChooseAgain);
    if (outcome.end == SaveAsOutcome::End::Unusable)
        return EndWithoutSaving();
    if (outcome.end != SaveAsOutcome::End::Stored)
        return;
    m_session.PresentationPath = outcome.base + QStringLiteral(".plf");
    m_window.CommandState(m_session.State());
    m_window.UpdateCounter();
    m_window.UpdateTitle(m_session.PresentationPath);
    m_window.ThumbnailFocus();
}

int SaveCommands::AskAboutChanges() const
{
    const QString name = QFileInfo(m_session.PresentationPath).fileName();
    if (m_session.Document().Count() > 0)
        return ShowText(FormatMessageText(LoadText(Msg::SaveChanges), {name}), MessageStyles::WarningYesNoCancel);
    return ShowText(FormatMessageText(LoadText(Msg::EmptyNotSaved), {name}), MessageStyles::WarningOkCancel);
}

bool SaveCommands::OfferToSave()
{
    if (!HasUnsavedChanges(m_session.State()))
        return true;
    switch (AskAboutChanges()) {
    case IDYES:
        m_saveOutcome = 1;
        Save();
        // A save that failed fatally has emptied the window and asked it to close: the command
        // that offered it must not go on.
        return m_saveOutcome != 0 && m_session.State() != AppState::Empty;
    case IDNO:
    case IDOK:
        return true;
    default:
        return false;
    }
}

bool SaveCommands::OfferToSaveOnClose()
{
    if (HasUnsavedChanges(m_session.State())) {
        const int answer = AskAboutChanges();
        if (answer == IDCANCEL)
            return false;
        if (answer == IDYES) {
            WaitCursor wait;
            if (m_session.State() == AppState::Unsaved) {
                m_saveOutcome = 1;
                SaveAs();
                if (m_saveOutcome == 0)
                    return false;
            } else {
                const SaveResult result = Store(WithoutExtension(m_session.PresentationPath), AppState::Saving);
                if (result == SaveResult::FailureIntact) {
                    m_session.SetState(AppState::Modified);
                    m_window.CommandState(AppState::Modified);
                    return false;
                }
                if (result == SaveResult::Fatal)
                    m_session.SetState(AppState::Empty);
            }
        }
    }
    if (m_session.State() != AppState::Empty)
        m_window.Thumbnails().ClearThumbnails();
    return true;
}
