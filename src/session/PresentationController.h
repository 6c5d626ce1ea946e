#pragma once

#include "document/SaveWorker.h"
#include "session/AppState.h"
#include "session/StripPosition.h"

#include <QString>
#include <QStringList>

struct ConversionResult;
class PresentationObserver;
class PresentationUser;
class Session;
struct SlideShowChoice;

// How a save the user asked for ended.
enum class SaveOutcome {
    Stored,      // the presentation is stored as shown (also when nothing had changed)
    NotStored,   // declined, or the store failed and the presentation shown stays as it was
    Ended,       // the working copy failed: the presentation is gone and the program ends
};

// What an addition of images did, for a caller that reports it.
struct AddedImages {
    bool failed = false;      // the working folder failed (the job's message shown)
    bool cancelled = false;   // the user stopped it; what was added stays
    QStringList files;        // the files added, in order; the others were passed over
};

// The use cases of the program on its one presentation: convert, add, open, save, save as, edit,
// undo, clear, the slide-show settings, and a drop of files that chooses among them. It alone
// moves the session's state and the strip's selection and first visible image, and tells its
// observer, in order, what a view must show afterwards; a view reports what the user did to the
// strip as requests (SelectImage, ScrolledTo). What it needs of the user besides messages comes
// from its PresentationUser. Nothing here knows a window: the desktop program's commands call
// it, kvpx make uses its save as, and tests drive it without either.
//
// GUI thread only (the jobs it runs have their own threads).
class PresentationController {
public:
    PresentationController(Session& session, PresentationObserver& observer, PresentationUser& user);

    Session& CurrentSession() const { return m_session; }

    // The window is up: an empty presentation, state Empty.
    void Begin();
    // As Begin, on the session's presentation as its caller made it: without images, with the
    // slide-show settings it was given (kvpx make's run).
    void BeginWithSettings();

    // Converts the deck into a new presentation (from the empty window); a dropped deck also gets
    // its working .plf under the deck's name. False when the program must end (the job failed).
    // result, when given, tells what the conversion did.
    bool ConvertDeck(const QString& deckPath, bool dropped, ConversionResult* result = nullptr);

    // Whether another image fits (message 177 when not).
    bool HasRoomForImages() const;
    // Adds files next to the selected image (before it when ctrlHeld; at the end without a
    // selection), or makes a new presentation of them in the empty window. False when the
    // program must end. added, when given, tells what the addition did.
    bool AddImages(const QStringList& files, bool ctrlHeld, AddedImages* added = nullptr);
    // The images of a drop: as AddImages after the count is checked (177), and the images take the
    // focus afterwards.
    void AddDroppedImages(const QStringList& files, bool ctrlHeld);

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
    void DropFiles(const QStringList& paths, bool ctrlHeld);

    // Overwrite save: a changed presentation goes where it came from; one never saved to SaveAs.
    SaveOutcome Save();
    // Save under a new name and folder the user chooses.
    SaveOutcome SaveAs();
    // Asked before a command throws the presentation away; false: the command stops.
    bool OfferToSave();
    // Asked when the program ends; false: it does not end.
    bool OfferToSaveOnClose();

    void Clear();
    void Undo();
    // Deletes the selected image; its successor, or at the end its predecessor, is selected.
    void Delete();
    // Moves the selected image one place earlier (-1) or later (1).
    void MoveSelected(int step);
    // The image at from was dragged to to; it stays selected there and the view stays.
    void MoveTo(int from, int to);
    // Throws the presentation away and shows the empty window.
    void Discard();
    // The user chose these slide-show values: written into the presentation, and a Saved one
    // whose values changed is now Modified. The commands allowed stay the same, so nobody is told.
    void ChangeSlideShow(const SlideShowChoice& choice);

    // The user selected the image at position in the strip (-1: the selection was cleared). The
    // counter and the commands follow an image selected; a cleared one waits for the next
    // command, as the strip has always done.
    void SelectImage(int position);
    // The strip shows from firstVisible on: the user scrolled it, or it stopped short of where
    // it was told to go (at its end). Only kept for the next edit: nobody is told.
    void ScrolledTo(int firstVisible);

private:
    // Whether a presentation is shown: the edits do nothing in the empty window or during a job.
    bool HoldsPresentation() const;
    // Sets the state and tells the observer.
    void SetState(AppState state);
    // The strip after a use case; the observer is told by the caller, with the images.
    void SetStrip(int selected, int firstVisible);
    // Writes down the presentation as it is shown now (or forgets it in the empty window), so
    // that the next start brings it back should the program die; storing: the .plf a save is
    // about to store.
    void Journal(const QString& storing = QString());
    // The working copy is lost or a job failed: Empty, and the program ends.
    void Fail();
    // A presentation just read is shown from its first image, selected, in state.
    void ShowRead(AppState state);
    // Moves the image at from to position to, one undoable edit; the state moves with it. False,
    // with nothing changed, when either position is outside the list or they are the same.
    bool MoveImage(int from, int to);
    // After an edit: the counter and the commands for the new list and state.
    void FinishEdit();
    // Asks message 172 or 227 about the unsaved presentation: IDYES, IDNO, IDOK or IDCANCEL.
    int AskAboutChanges() const;
    SaveOutcome EndWithoutSaving();
    // Runs the store under the user's progress display in mode (Saving or SavingAs).
    SaveResult Store(const QString& base, AppState mode, Replacing replacing = Replacing::SameName);
    // Stores and sets the state the result calls for: Saved, stateOnFailure, or Empty with the
    // program asked to end.
    SaveResult StoreAndSettle(const QString& base, AppState mode, AppState stateOnFailure,
                              Replacing replacing = Replacing::SameName);

    Session& m_session;
    PresentationObserver& m_observer;
    PresentationUser& m_user;
};
