#pragma once

#include "document/SaveWorker.h"
#include "session/AppState.h"

#include <QString>
#include <QStringList>

struct ConversionResult;
class PresentationObserver;
class PresentationUser;
class Session;

// Where the user is in the thumbnail strip when a command starts: the selected image (-1: none)
// and the first one shown.
struct StripPosition {
    int selected = -1;
    int firstVisible = 0;
};

// What an addition of images did, for a caller that reports it.
struct AddedImages {
    bool failed = false;      // the working folder failed (the job's message shown)
    bool cancelled = false;   // the user stopped it; what was added stays
    QStringList files;        // the files added, in order; the others were passed over
};

// The use cases of the program on its one presentation: convert, add, open, save, save as, edit,
// undo, clear, and a drop of files that chooses among them. It owns the session's state changes
// and tells its observer, in order, what a view must show afterwards; what it needs of the user
// besides messages comes from its PresentationUser. Nothing here knows a window: the desktop
// program's commands call it, kvpx make uses its save as, and tests drive it without either.
//
// GUI thread only (the jobs it runs have their own threads).
class PresentationController {
public:
    PresentationController(Session& session, PresentationObserver& observer, PresentationUser& user);

    Session& CurrentSession() const { return m_session; }

    // The window is up: an empty presentation, state Empty.
    void Begin();

    // Converts the deck into a new presentation (from the empty window); a dropped deck also gets
    // its working .plf under the deck's name. False when the program must end (the job failed).
    // result, when given, tells what the conversion did.
    bool ConvertDeck(const QString& deckPath, bool dropped, ConversionResult* result = nullptr);

    // Whether another image fits (message 177 when not).
    bool HasRoomForImages() const;
    // Adds files next to the selected image (before it when ctrlHeld), or makes a new presentation
    // of them in the empty window. False when the program must end. added, when given, tells
    // what the addition did.
    bool AddImages(const QStringList& files, bool ctrlHeld, StripPosition strip, AddedImages* added = nullptr);
    // The images of a drop: as AddImages after the count is checked (177), and the images take the
    // focus afterwards.
    void AddDroppedImages(const QStringList& files, bool ctrlHeld, StripPosition strip);

    // Opens the .plf at path after offering to save the presentation shown.
    void OpenFile(const QString& path);
    // Opens the .plf at path in place of the presentation shown, once the offer to save is behind.
    void OpenChosen(const QString& path);
    // Offers each presentation left by a copy that ended without removing its working folder
    // (1161, with its name, its number of images and when it last changed): Yes opens it as it
    // was shown, No deletes it; the folder goes either way. One whose stored copy is whole and
    // the same, or without any image left, is not offered.
    // Only an empty window takes one: once a presentation is open, the rest wait for the next start.
    void OfferLeftPresentations(const QStringList& folders);

    // Files dropped on the window (local paths in the drop's order): sorted by kind and name, and
    // ChooseDropOutcome decides whether a stored presentation is opened, a deck is converted, the
    // images are added, or the images only take the focus.
    void DropFiles(const QStringList& paths, bool ctrlHeld, StripPosition strip);

    // Overwrite save: a changed presentation goes where it came from; one never saved to SaveAs.
    void Save();
    // Save under a new name and folder the user chooses. True when it was stored.
    bool SaveAs();
    // Asked before a command throws the presentation away; false: the command stops.
    bool OfferToSave();
    // Asked when the program ends; false: it does not end.
    bool OfferToSaveOnClose();
    // Whether the last save asked for took place (1) or ended without saving (0).
    int SaveOutcome() const { return m_saveOutcome; }

    void Clear();
    void Undo();
    void Delete(StripPosition strip);
    // Moves the selected image one place earlier (-1) or later (1).
    void MoveSelected(int step, StripPosition strip);
    // The image at from was dragged to to; it stays selected there and the view stays.
    void MoveTo(int from, int to, int firstVisible);
    // Throws the presentation away and shows the empty window.
    void Discard();
    // The slide-show settings were edited: Saved may have become Modified. The commands allowed
    // stay the same, so nobody is told.
    void SlideShowEdited(AppState state);

private:
    // Whether a presentation is shown: the edits do nothing in the empty window or during a job.
    bool HoldsPresentation() const;
    // Sets the state and tells the observer.
    void SetState(AppState state);
    // Writes down the presentation as it is shown now (or forgets it in the empty window), so
    // that the next start brings it back should the program die; storing: the .plf a save is
    // about to store.
    void Journal(const QString& storing = QString());
    // The working copy is lost or a job failed: Empty, and the program ends.
    void Fail();
    // A presentation just read is shown from its first image, selected, in state.
    void ShowRead(AppState state);
    // After an edit: the counter and the commands for the new list and state.
    void FinishEdit();
    // Asks message 172 or 227 about the unsaved presentation: IDYES, IDNO, IDOK or IDCANCEL.
    int AskAboutChanges() const;
    void EndWithoutSaving();
    // Runs the store under the user's progress display in mode (Saving or SavingAs).
    SaveResult Store(const QString& base, AppState mode, Replacing replacing = Replacing::SameName);
    // Stores and sets the state the result calls for: Saved, stateOnFailure (SaveOutcome 0), or
    // Empty with the program asked to end.
    SaveResult StoreAndSettle(const QString& base, AppState mode, AppState stateOnFailure,
                              Replacing replacing = Replacing::SameName);

    Session& m_session;
    PresentationObserver& m_observer;
    PresentationUser& m_user;
    int m_saveOutcome = 1;
};
