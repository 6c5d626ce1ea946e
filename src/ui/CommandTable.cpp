/*
 * Works out from the state and the inputs alone which commands are enabled and whether the picture
 * shows. Job states and unlisted ones return before the table is filled, so changesCommands stays
 * false and the commands are left as they are.
 */
#include "CommandTable.h"

#include "CommandIds.h"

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
        return result;
    // States such as Starting leave the picture unchanged too.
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
    // An id missing here reads as disabled through IsEnabled. Positions are 0-based: with n = 3, s
    // = 0 disables MoveEarlier and s = 2 disables MoveLater.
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
