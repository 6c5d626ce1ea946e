/*
 * Decides which commands each application state allows and carries out a command once it is
 * picked. CommandsFor depends on nothing but its arguments, so its result goes stale when the
 * state, image count, selection or undo marker changes. WindowCommands keeps no state of its own
 * between commands: Run turns a number into a call on the controller, the window or the dialogs,
 * and the commands that need files from the user hand them to the controller only after the window
 * has returned them.
 */
#include "CommandTable.h"

#include "CommandIds.h"
#include "CommandWindow.h"
#include "DialogCommands.h"
#include "app/SortByName.h"
#include "session/PresentationController.h"

#include <QWidget>

CommandAvailability CommandsFor(AppState state, const CommandInputs& in)
{
    CommandAvailability result;
    switch (state) {
    case AppState::Empty:
    case AppState::Saved:
    case AppState::Unsaved:
    case AppState::Modified:
        break;
    case AppState::Converting:
    case AppState::AddingImages:
    case AppState::Saving:
        // A job's dialog covers the window; only the picture goes away.
        result.picture = CommandAvailability::Picture::Hidden;
        // Leaves changesCommands false and the table empty. IsEnabled would then answer false for
        // every command, so a caller has to look at changesCommands first.
        return result;
    default:
        return result;
    }

    const bool empty = state == AppState::Empty;
    const bool open = !empty;
    const int n = in.imageCount;
    const int s = in.selected;
    result.changesCommands = true;
    result.picture = empty ? CommandAvailability::Picture::Shown : CommandAvailability::Picture::Hidden;

    using namespace CommandId;
    // Positions count from 0: with 3 images and the last one selected, s is 2, so MoveLater is off
    // (2 == n - 1) and MoveEarlier is on. A single image allows neither.
    result.enabled = {
        {Convert, empty && in.powerPointAvailable},
        {Clear, open},
        {Open, true},
        {Save, open && n > 0},
        {SaveAs, open && n > 0},
        {Exit, true},
        {Undo, open && in.undoAvailable},
        {AddImages, true},
        {Delete, open && n > 0},
        // With no selection both moves stay enabled; the commands then do nothing.
        {MoveEarlier, open && n >= 2 && s != 0},
        {MoveLater, open && n >= 2 && s != n - 1},
        {PresentationSettings, open},
        {Preview, open && n > 0},
        {Options, true},
        {Help, true},
        {Version, true},
    };
    return result;
}

WindowCommands::WindowCommands(PresentationController& controller, CommandWindow& window,
                               std::unique_ptr<DialogCommands> dialogs)
    : m_controller(controller)
    , m_window(window)
    , m_dialogs(std::move(dialogs))
{
}

// Defined here because the header only forward-declares DialogCommands, and unique_ptr needs the
// complete type to delete it.
WindowCommands::~WindowCommands() = default;

// Does not consult the enabling table itself; a number without a case is ignored.
void WindowCommands::Run(int command)
{
    switch (command) {
    case CommandId::Convert: Convert(); break;
    case CommandId::Clear: m_controller.Clear(); break;
    case CommandId::Open: Open(); break;
    case CommandId::Save: m_controller.Save(); break;
    case CommandId::SaveAs: m_controller.SaveAs(); break;
    case CommandId::Exit: m_window.RequestClose(); break;
    case CommandId::Undo: m_controller.Undo(); break;
    case CommandId::AddImages: AddImages(); break;
    case CommandId::Delete: m_controller.Delete(); break;
    case CommandId::MoveEarlier: m_controller.MoveSelected(-1); break;
    case CommandId::MoveLater: m_controller.MoveSelected(1); break;
    case CommandId::PresentationSettings: m_dialogs->PresentationSettings(); break;
    case CommandId::Options: m_dialogs->Options(); break;
    case CommandId::Help: m_dialogs->Help(); break;
    case CommandId::Version: m_dialogs->Version(); break;
    case CommandId::Preview: m_dialogs->Preview(); break;
    default: break;
    }
}

void WindowCommands::Convert()
{
    QStringList chosen;
    if (!m_window.FileSelection(FileSelectionMode::PowerPoint, chosen) || chosen.isEmpty())
        return;
    m_controller.ConvertDeck(chosen.first(), false);
}

void WindowCommands::AddImages()
{
    // Asked before the file dialog, so the user does not pick images that could not be taken.
    if (!m_controller.HasRoomForImages())
        return;
    QStringList files;
    bool ctrlHeld = false;
    if (!m_window.FileSelection(FileSelectionMode::Images, files, &ctrlHeld))
        return;
    SortByName(files);
    m_controller.AddImages(files, ctrlHeld);
}

void WindowCommands::Open()
{
    // A false answer ends the command before a file is asked for; cancelling the file dialog later
    // means OpenChosen is never called.
    if (!m_controller.OfferToSave())
        return;
    QStringList chosen;
    if (!m_window.FileSelection(FileSelectionMode::Presentation, chosen) || chosen.isEmpty())
        return;
    m_controller.OpenChosen(chosen.first());
}

void WindowCommands::FilesDropped(const QStringList& paths, bool ctrlHeld)
{
    m_window.Widget().raise();
    m_window.Widget().activateWindow();
    m_controller.DropFiles(paths, ctrlHeld);
}
