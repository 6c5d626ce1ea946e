#pragma once

#include "session/AppState.h"
#include "document/SaveWorker.h"

#include <QString>

#include <memory>

class DestinationChooser;
class MainDialog;
class SaveNameAsker;
class Session;

// Storing the presentation: overwrite save, save under a new name, and the offer to save that
// comes before anything would throw away unsaved changes.
class SaveCommands {
public:
    // The name dialog and the folder browser are the real ones when null.
    SaveCommands(Session& session, MainDialog& window, SaveNameAsker* nameAsker = nullptr,
                 DestinationChooser* destinations = nullptr);
    ~SaveCommands();

    // Overwrite save (32777): stores a changed presentation where it came from; a presentation
    // never saved goes to SaveAs.
    void Save();
    // Save under a new name (32803 and the save button): asks for a name and a folder and stores
    // the presentation in a folder of that name there.
    void SaveAs();
    // Asked before a command that would throw the presentation away; false: the command stops.
    bool OfferToSave();
    // Asked when the window closes; false keeps the window open.
    bool OfferToSaveOnClose();

    // Whether the last save asked for took place (1) or ended without saving (0).
    int SaveOutcome() const { return m_saveOutcome; }

private:
    // Runs the store with the saving progress dialog in the given mode (Saving or SavingAs).
    SaveResult Store(const QString& base, AppState mode, Replacing replacing = Replacing::SameName);
    // Stores and sets the state the result calls for: Saved, stateOnFailure (SaveOutcome 0), or
    // Empty with the window asked to close.
    SaveResult StoreAndSettle(const QString& base, AppState mode, AppState stateOnFailure,
                              Replacing replacing = Replacing::SameName);
    // Asks message 172 or 227 about the unsaved presentation: IDYES, IDNO, IDOK or IDCANCEL.
    int AskAboutChanges() const;
    void EndWithoutSaving();

    Session& m_session;
    MainDialog& m_window;
    SaveNameAsker* m_nameAsker;
    DestinationChooser* m_destinations;
    std::unique_ptr<SaveNameAsker> m_ownNameAsker;
    std::unique_ptr<DestinationChooser> m_ownDestinations;
    int m_saveOutcome = 1;
};
