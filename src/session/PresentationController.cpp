#include "session/PresentationController.h"

#include "app/FolderFiles.h"
#include "app/JobMessage.h"
#include "app/MessageNumbers.h"
#include "app/SortByName.h"
#include "app/TextPaths.h"
#include "app/WorkingFolder.h"
#include "conversion/ConversionSource.h"
#include "conversion/ConversionWorker.h"
#include "document/AddImagesInput.h"
#include "document/AddImagesWorker.h"
#include "document/PresentationFile.h"
#include "document/SaveAs.h"
#include "document/SaveToFolder.h"
#include "session/AddImagesJob.h"
#include "session/ConversionJob.h"
#include "session/DropOutcome.h"
#include "session/LeftPresentation.h"
#include "session/OpenPresentation.h"
#include "session/PresentationJournal.h"
#include "session/PresentationObserver.h"
#include "session/PresentationUser.h"
#include "session/Session.h"
#include "session/SessionEdits.h"
#include "session/SlideShowChoice.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace {

// A job speaks through the session's messages, whoever runs it: its report carries them.
JobFunction SpeakingThrough(const Messenger& messages, JobFunction job)
{
    return [messages, job = std::move(job)](const JobReport& report, const WorkerStatusFlag& status) {
        JobReport spoken = report;
        spoken.messages = messages;
        return job(spoken, status);
    };
}

// The two states are saved differently: Unsaved goes through SaveAs, while Modified is written to
// the path it already has.
bool HasUnsavedChanges(AppState state)
{
    return state == AppState::Unsaved || state == AppState::Modified;
}

// Work without a progress display, for as long as it lives.
class Busy {
public:
    // The destructor ends the busy time on every return path. Objects can nest, as when
    // OfferToSaveOnClose calls SaveAs, so the observer may hear true twice before the first false.
    explicit Busy(PresentationObserver& observer) : m_observer(observer) { m_observer.BusyChanged(true); }
    ~Busy() { m_observer.BusyChanged(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    PresentationObserver& m_observer;
};

} // namespace

PresentationController::PresentationController(Session& session, PresentationObserver& observer,
                                               PresentationUser& user)
    : m_session(session)
    , m_observer(observer)
    , m_user(user)
{
}

// The session changes first, so an observer that asks it during StateChanged finds the new state.
void PresentationController::SetState(AppState state)
{
    m_session.SetState(state);
    m_observer.StateChanged(state);
}

void PresentationController::SetStrip(int selected, int firstVisible)
{
    m_session.SetStrip({selected, firstVisible});
}

void PresentationController::Journal(const QString& storing)
{
    if (HoldsPresentation())
        RecordJournal(m_session, storing);
    else
        ForgetJournal(m_session);
}

void PresentationController::Fail()
{
    m_session.SetState(AppState::Empty);
    SetStrip(-1, 0);
    m_observer.CloseRequested();
}

// False while a job's state such as Converting or Saving is set, so the edits guarded by it do
// nothing during a job.
bool PresentationController::HoldsPresentation() const
{
    const AppState state = m_session.State();
    return state == AppState::Saved || state == AppState::Unsaved || state == AppState::Modified;
}

void PresentationController::Begin()
{
    m_session.Document().Reset();
    m_observer.CounterChanged();
    BeginWithSettings();
}

void PresentationController::BeginWithSettings()
{
    SetStrip(-1, 0);
    SetState(AppState::Empty);
}

bool PresentationController::ConvertDeck(const QString& deckPath, bool dropped, ConversionResult* converted)
{
    SetState(AppState::Converting);
    Session& session = m_session;
    ConversionResult local;
    ConversionResult& result = converted ? *converted : local;
    const bool ok = m_user.RunJob(
        AppState::Converting,
        SpeakingThrough(m_session.Messages(),
                        [&session, &deckPath, &result](const JobReport& report, const WorkerStatusFlag& status) {
                            return ConversionJob(session, deckPath, report, status, &result);
                        }),
        // Slides made while the office still exports later ones are shown at once, and journaled
        // as they come: killed during a long conversion, the next start still offers them, under
        // the deck's name.
        [this, &deckPath](const QStringList& names) {
            Presentation shown;
            for (const QString& name : names)
                shown.AppendPlain(name, 0, 0);
            RecordJournalOf(m_session, shown, AppState::Unsaved, QFileInfo(deckPath).completeBaseName());
            m_observer.SlidesMade(names);
        });
    // Every slide made stays, also those before a part of the deck failed.
    for (const QString& name : std::as_const(result.slides))
        m_session.Document().AppendPlain(name, 0, 0);
    if (!ok && result.deckRefused) {
        // The deck the user chose cannot be read; its message asked for another file. Back to
        // the empty window for it: only a failure of the program's own files ends the program.
        m_session.Document().Reset();
        SetStrip(-1, 0);
        SetState(AppState::Empty);
        Journal();
        return false;
    }
    if (!ok) {
        // The office or the temporary folder failed; its message has been shown.
        Fail();
        return false;
    }
    if ((result.cancelled || result.noSlides) && result.slideCount == 0) {
        // Cancelled while the office still read the deck, or a deck without slides (the user
        // has been told): nothing was converted, so there is no presentation to keep. Back to
        // the empty window, ready for another deck.
        m_session.Document().Reset();
        SetStrip(-1, 0);
        SetState(AppState::Empty);
        Journal();
        return true;
    }

    const Busy busy(m_observer);
    if (dropped
        && !WritePresentationFile(m_session.Document(), m_session.WorkingFolder(),
                                  QFileInfo(deckPath).completeBaseName(), m_session.Messages())) {
        Fail();
        return false;
    }
    m_session.SetState(AppState::Unsaved);
    m_session.PresentationPath = PresentationPathForDeck(deckPath);
    SetStrip(0, 0);
    m_observer.TitleChanged(m_session.PresentationPath);
    m_observer.ImagesReplaced(m_session.Strip());
    // The commands follow the selection just made.
    m_observer.StateChanged(AppState::Unsaved);
    m_observer.CounterChanged();
    Journal();
    if (dropped)
        m_observer.FocusOnImages();
    return true;
}

bool PresentationController::HasRoomForImages() const
{
    if (m_session.Document().Count() < MaxImages)
        return true;
    m_session.Messages().Show(Msg::TooManyImages);
    return false;
}

void PresentationController::AddDroppedImages(const QStringList& files, bool ctrlHeld)
{
    const qsizetype dropped = files.size();
    if (m_session.Document().Count() + dropped > MaxImages) {
        m_session.Messages().Show(Msg::TooManyImages);
        return;
    }
    if (dropped == 0 || AddImages(files, ctrlHeld))
        m_observer.FocusOnImages();
}

bool PresentationController::AddImages(const QStringList& files, bool ctrlHeld, AddedImages* outcome)
{
    AddImagesInput input;
    input.DroppedFiles = files;
    input.CtrlNotHeld = !ctrlHeld;
    const Presentation& document = m_session.Document();
    const int countBefore = document.Count();
    const StripPosition strip = m_session.Strip();
    const int selected = strip.selected;
    int position = selected;
    if (!input.CtrlNotHeld && position > 0) {
        // Before the selected image is after the one before it.
        --position;
        input.CtrlNotHeld = true;
    }
    const AppState previous = m_session.State();
    input.NewPresentation = previous == AppState::Empty;
    input.InsertPosition = position;
    SetState(AppState::AddingImages);

    const Session& session = m_session;
    AddImagesResult result;
    const AppState after = previous == AppState::Empty ? AppState::Unsaved : StateAfterEdit(previous);
    const AddImagesInput placing = input;   // the job takes passed-over files out of input
    const bool ok = m_user.RunJob(
        AppState::AddingImages,
        SpeakingThrough(m_session.Messages(),
                        [&session, &input, &result](const JobReport& report, const WorkerStatusFlag& status) {
                            return AddImagesJob(session, input, report, status, &result);
                        }),
        // Each image is in the journal once it is made: killed during a long addition, the next
        // start still offers those added so far, in the state the presentation will have.
        [this, &placing, &document, after](const QStringList& names) {
            Presentation shown = document;
            PlaceAddedImages(shown, placing, names);
            RecordJournalShowing(m_session, shown, after);
        });
    if (ok)
        PlaceAddedImages(m_session.Document(), placing, result.names);
    if (outcome) {
        // The job leaves in its input only the files it added.
        outcome->failed = !ok;
        outcome->cancelled = ok && result.cancelled;
        outcome->files = ok ? input.DroppedFiles : QStringList();
    }
    if (!ok) {
        if (previous == AppState::Empty) {
            Fail();
            return false;
        }
        // The working folder failed. The job has shown why and made nothing: the presentation
        // is as it was, and the user keeps working on it.
        SetState(previous);
        Journal();
        m_observer.ImagesChanged(strip);
        m_observer.CounterChanged();
        return true;
    }

    const Busy busy(m_observer);
    m_session.SetState(previous);
    const int count = document.Count();
    if (previous == AppState::Empty) {
        const QString name = m_session.Text(Msg::NewPresentationName);
        if (!WritePresentationFile(document, m_session.WorkingFolder(), name, m_session.Messages())) {
            Fail();
            return false;
        }
        m_session.PresentationPath = JoinPath(m_session.WorkingFolder(), name + QStringLiteral(".plf"));
        m_session.SetState(AppState::Unsaved);
        SetStrip(count - 1, FirstVisibleShowing(count, count - 1));
        m_observer.TitleChanged(name + QStringLiteral(".plf"));
        m_observer.ImagesReplaced(m_session.Strip());
        // The commands follow the selection just made.
        m_observer.StateChanged(AppState::Unsaved);
        m_observer.CounterChanged();
        Journal();
        return true;
    }

    // The last image of the run is selected and shown. Without a selection the run went to
    // the end; when every file was passed over, the selection stays where it was.
    const int added = count - countBefore;
    int last = selected;
    if (added > 0)
        last = position == -1 ? count - 1 : position + added - (input.CtrlNotHeld ? 0 : 1);
    SetStrip(last, FirstVisibleShowing(count, last));
    m_observer.ImagesChanged(m_session.Strip());
    SetState(StateAfterEdit(previous));
    m_observer.CounterChanged();
    Journal();
    return true;
}

// The offer comes first, because OpenChosen discards what is there without asking.
void PresentationController::OpenFile(const QString& path)
{
    if (!OfferToSave())
        return;
    OpenChosen(path);
}

void PresentationController::OpenChosen(const QString& path)
{
    if (m_session.State() != AppState::Empty)
        Discard();

    const Busy busy(m_observer);
    switch (LoadPresentation(m_session, path)) {
    case OpenResult::Unreadable:
        m_session.SetState(AppState::Empty);
        return;
    case OpenResult::Fatal:
        Fail();
        return;
    case OpenResult::Opened:
        break;
    }
    ShowRead(AppState::Saved);
    Journal();
}

void PresentationController::ShowRead(AppState state)
{
    m_session.SetState(state);
    SetStrip(0, 0);
    m_observer.TitleChanged(m_session.PresentationPath);
    m_observer.ImagesReplaced(m_session.Strip());
    m_observer.CounterChanged();
    // After the selection: the move commands depend on which image is selected.
    m_observer.StateChanged(state);
}

void PresentationController::OfferLeftPresentations(const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (m_session.State() != AppState::Empty)
            return;
        // Nothing to bring back when no image of it is left, or its stored copy holds it all.
        const LeftPresentationSummary left = SummariseLeftPresentation(folder);
        const QString changed = QLocale().toString(left.changed, QStringLiteral("yyyy-MM-dd HH:mm"));
        if (!left.plf.isEmpty() && left.images > 0 && !left.alreadyStored
            && m_session.Messages().Show({Msg::OfferLeftPresentation,
                               {QFileInfo(left.plf).fileName(), QString::number(left.images), changed}})
                   == IDYES) {
            AppState shownAs = AppState::Empty;
            switch (ReopenLeftPresentation(m_session, folder, &shownAs)) {
            case OpenResult::Fatal:
                Fail();
                return;
            case OpenResult::Unreadable:
                break;
            case OpenResult::Opened:
                ShowRead(shownAs);
                Journal();
                break;
            }
        }
        RemoveLeftWorkingFolder(folder);
    }
}

void PresentationController::DropFiles(const QStringList& paths, bool ctrlHeld)
{
    QStringList images = paths;
    QStringList presentations = PresentationFiles(paths);
    QStringList decks;
    ExtensionFilter(images, decks);
    SortByName(images);
    SortByName(decks);
    SortByName(presentations);

    const DropOutcome outcome =
        ChooseDropOutcome(m_session.State(), m_session.PowerPointAvailable, decks, presentations, images);
    m_session.Messages().ShowAll(outcome.notices);
    switch (outcome.action) {
    case DropOutcome::Action::OpenPresentation:
        OpenFile(outcome.presentation);
        m_observer.FocusOnImages();
        break;
    case DropOutcome::Action::ConvertDeck:
        ConvertDeck(outcome.deck, true);
        break;
    case DropOutcome::Action::AddImages:
        AddDroppedImages(images, ctrlHeld);
        break;
    case DropOutcome::Action::FocusOnly:
        m_observer.FocusOnImages();
        break;
    }
}

SaveResult PresentationController::Store(const QString& base, AppState mode, Replacing replacing)
{
    // Killed once the store is complete, the next start finds the stored copy whole and equal.
    Journal(base + QStringLiteral(".plf"));
    SetState(mode);
    PresentationUser& user = m_user;
    const Messenger& messages = m_session.Messages();
    return SaveToFolder(
        m_session.Document(), m_session.WorkingFolder(), base, messages,
        [&user, mode, &messages](const JobFunction& job) { user.RunJob(mode, SpeakingThrough(messages, job)); }, replacing);
}

SaveResult PresentationController::StoreAndSettle(const QString& base, AppState mode, AppState stateOnFailure,
                                                  Replacing replacing)
{
    const SaveResult result = Store(base, mode, replacing);
    switch (result) {
    case SaveResult::Fatal:
        Fail();
        break;
    case SaveResult::Success:
        m_session.SetState(AppState::Saved);
        m_session.LastPresentationFolder = FolderOfPath(base);
        break;
    case SaveResult::FailureIntact:
        SetState(stateOnFailure);
        break;
    }
    return result;
}

SaveOutcome PresentationController::Save()
{
    const AppState state = m_session.State();
    if (state == AppState::Unsaved)
        return SaveAs();
    if (state == AppState::Saved)
        return SaveOutcome::Stored;
    if (state != AppState::Modified)
        return SaveOutcome::NotStored;

    const QString base = WithoutExtension(m_session.PresentationPath);
    const Busy busy(m_observer);
    const SaveResult result = StoreAndSettle(base, AppState::Saving, AppState::Modified);
    if (result == SaveResult::FailureIntact) {
        Journal();
        return SaveOutcome::NotStored;
    }
    if (result == SaveResult::Fatal)
        return SaveOutcome::Ended;
    m_observer.StateChanged(m_session.State());
    m_observer.CounterChanged();
    m_session.PresentationPath = base + QStringLiteral(".plf");
    m_observer.TitleChanged(m_session.PresentationPath);
    Journal();
    return SaveOutcome::Stored;
}

SaveOutcome PresentationController::EndWithoutSaving()
{
    m_observer.FocusOnImages();
    return SaveOutcome::NotStored;
}

SaveOutcome PresentationController::SaveAs()
{
    const AppState before = m_session.State();
    QString proposed = QFileInfo(m_session.PresentationPath).fileName();
    PresentationUser& user = m_user;
    const auto mayReplace = [&user] { return user.MayReplace(); };
    // A save as that fails leaves the presentation where it was: the same name, path and state.
    const auto store = [this, before](const QString& base, Replacing replacing) {
        const QString formerFolder = m_session.PresentationFolder;
        m_session.PresentationFolder = FolderOfPath(base);
        const Busy busy(m_observer);
        const SaveResult result = StoreAndSettle(base, AppState::SavingAs, before, replacing);
        if (result == SaveResult::FailureIntact)
            m_session.PresentationFolder = formerFolder;
        return result;
    };
    SaveAsOutcome outcome;
    do {
        QString name;
        if (!m_user.AskSaveName(proposed, &name))
            return EndWithoutSaving();
        QString chosen;
        if (!m_user.ChooseDestination(&chosen))
            return EndWithoutSaving();
        proposed = name + QStringLiteral(".plf");
        outcome = ::SaveAs(chosen, name, mayReplace, store, m_session.Messages());
    } while (outcome.end == SaveAsOutcome::End::ChooseAgain);
    if (outcome.end == SaveAsOutcome::End::Unusable)
        return EndWithoutSaving();
    if (outcome.end != SaveAsOutcome::End::Stored) {
        // The store failed: a fatal failure has emptied the presentation and asked the program
        // to end.
        if (outcome.result == SaveResult::Fatal)
            return SaveOutcome::Ended;
        if (HoldsPresentation())
            Journal();
        return SaveOutcome::NotStored;
    }
    m_session.PresentationPath = outcome.base + QStringLiteral(".plf");
    Journal();
    m_observer.StateChanged(m_session.State());
    m_observer.CounterChanged();
    m_observer.TitleChanged(m_session.PresentationPath);
    m_observer.FocusOnImages();
    return SaveOutcome::Stored;
}

int PresentationController::AskAboutChanges() const
{
    const QString name = QFileInfo(m_session.PresentationPath).fileName();
    if (m_session.Document().Count() > 0)
        return m_session.Messages().Show({Msg::SaveChanges, {name}});
    return m_session.Messages().Show({Msg::EmptyNotSaved, {name}});
}

bool PresentationController::OfferToSave()
{
    if (!HasUnsavedChanges(m_session.State()))
        return true;
    switch (AskAboutChanges()) {
    case IDYES:
        // A save that failed fatally has emptied the presentation and asked the program to end:
        // the command that offered it must not go on.
        return Save() == SaveOutcome::Stored;
    case IDNO:
    case IDOK:
        return true;
    default:
        return false;
    }
}

bool PresentationController::OfferToSaveOnClose()
{
    if (HasUnsavedChanges(m_session.State())) {
        const int answer = AskAboutChanges();
        if (answer == IDCANCEL)
            return false;
        if (answer == IDYES) {
            const Busy busy(m_observer);
            if (m_session.State() == AppState::Unsaved) {
                // Declined, or failed with the presentation kept: the user goes on with it. A
                // fatal failure ends the program anyway.
                if (SaveAs() == SaveOutcome::NotStored)
                    return false;
            } else {
                const SaveResult result = Store(WithoutExtension(m_session.PresentationPath), AppState::Saving);
                if (result == SaveResult::FailureIntact) {
                    SetState(AppState::Modified);
                    Journal();
                    return false;
                }
                if (result == SaveResult::Fatal) {
                    m_session.SetState(AppState::Empty);
                    SetStrip(-1, 0);
                }
            }
        }
    }
    if (m_session.State() != AppState::Empty)
        m_observer.ImagesCleared();
    return true;
}

void PresentationController::FinishEdit()
{
    m_observer.CounterChanged();
    m_observer.StateChanged(m_session.State());
    Journal();
}

void PresentationController::Clear()
{
    if (!HoldsPresentation() || !OfferToSave())
        return;
    const Busy busy(m_observer);
    Discard();
}

void PresentationController::Discard()
{
    if (m_session.State() != AppState::Empty)
        m_observer.ImagesCleared();
    DiscardPresentation(m_session);
    m_session.SetState(AppState::Empty);
    SetStrip(-1, 0);
    ForgetJournal(m_session);
    m_observer.StateChanged(AppState::Empty);
    m_observer.CounterChanged();
    m_observer.TitleChanged(QString());
}

void PresentationController::Undo()
{
    if (!HoldsPresentation() || !m_session.Document().CanUndo())
        return;
    const Busy busy(m_observer);
    if (UndoLastEdit(m_session))
        m_session.SetState(StateAfterEdit(m_session.State()));
    // The list as it was is shown from its start, its first image selected.
    SetStrip(m_session.Document().Count() > 0 ? 0 : -1, 0);
    m_observer.ImagesChanged(m_session.Strip());
    FinishEdit();
}

void PresentationController::Delete()
{
    if (!HoldsPresentation())
        return;
    const Busy busy(m_observer);
    const int p = m_session.Strip().selected;
    // The state moves even when nothing was selected, as the delete command has always done.
    m_session.Document().RemoveRange(p, p);
    m_session.SetState(StateAfterEdit(m_session.State()));
    // The deleted image was the last one: its predecessor takes the selection.
    const int count = m_session.Document().Count();
    int selected = -1;
    if (p >= 0 && p < count)
        selected = p;
    else if (p > 0)
        selected = p - 1;
    SetStrip(selected, FirstVisibleShowing(count, p));
    m_observer.ImagesChanged(m_session.Strip());
    FinishEdit();
}

void PresentationController::MoveSelected(int step)
{
    if (!HoldsPresentation())
        return;
    const Busy busy(m_observer);
    int first = m_session.Strip().firstVisible;
    const int p = m_session.Strip().selected;
    if (!MoveImage(p, p + step))
        return;
    if (step < 0 && first == p) {
        // The image was the first one shown: the view follows it one place back.
        --first;
    } else if (step > 0 && p - first + 1 > 2) {
        // The image was third or further in the row: the view follows it one place on.
        ++first;
    }
    SetStrip(p + step, first);
    m_observer.ImagesChanged(m_session.Strip());
    FinishEdit();
}

void PresentationController::MoveTo(int from, int to)
{
    if (!HoldsPresentation())
        return;
    const Busy busy(m_observer);
    // The user dropped it where they were looking: the view stays.
    if (!MoveImage(from, to))
        return;
    SetStrip(to, m_session.Strip().firstVisible);
    m_observer.ImagesChanged(m_session.Strip());
    FinishEdit();
}

bool PresentationController::MoveImage(int from, int to)
{
    if (!m_session.Document().Move(from, to))
        return false;
    m_session.SetState(StateAfterEdit(m_session.State()));
    return true;
}

void PresentationController::ChangeSlideShow(const SlideShowChoice& choice)
{
    if (!HoldsPresentation())
        return;
    m_session.SetState(ApplySlideShowChoice(m_session.Document(), m_session.State(), choice));
    Journal();
}

void PresentationController::SelectImage(int position)
{
    if (position < -1 || position >= m_session.Document().Count())
        return;
    SetStrip(position, m_session.Strip().firstVisible);
    if (position < 0)
        return;
    m_observer.StripChanged(m_session.Strip());
    m_observer.CounterChanged();
    // The move commands depend on which image is selected.
    m_observer.StateChanged(m_session.State());
}

void PresentationController::ScrolledTo(int firstVisible)
{
    SetStrip(m_session.Strip().selected, std::max(0, firstVisible));
}
