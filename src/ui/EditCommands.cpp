#include "EditCommands.h"

#include "MainDialog.h"
#include "ThumbnailOperations.h"
#include "WaitCursor.h"
#include "session/Session.h"
#include "session/SessionEdits.h"

bool EditCommands::HoldsPresentation() const
{
    const AppState state = m_session.State();
    return state == AppState::Saved || state == AppState::Unsaved || state == AppState::Modified;
}

void EditCommands::Finish()
{
    // The strip reports no selection made by the program, so the counter is brought up to date here.
    m_window.UpdateCounter();
    m_window.CommandState(m_session.State());
}

void EditCommands::Clear()
{
    if (!HoldsPresentation() || !m_window.OfferToSave())
        return;
    WaitCursor wait;
    m_window.DiscardPresentation();
}

void EditCommands::Undo()
{
    if (!HoldsPresentation() || !m_session.Document().CanUndo())
        return;
    WaitCursor wait;
    ThumbnailOperations& strip = m_window.Thumbnails();
    strip.BringIntoView(0);
    UndoLastEdit(m_session);
    strip.RefreshThumbnails(0);
    strip.BringIntoView(0);
    strip.SelectThumbnail(0);
    Finish();
}

void EditCommands::Delete()
{
    if (!HoldsPresentation())
        return;
    WaitCursor wait;
    ThumbnailOperations& strip = m_window.Thumbnails();
    const int p = strip.FirstSelectedThumbnail();
    DeleteImage(m_session, p);
    strip.RefreshThumbnails(strip.FirstVisibleThumbnail());
    strip.BringIntoView(p);
    // The deleted image was the last one: its predecessor takes the selection.
    if (!strip.SelectThumbnail(p) && p > 0)
        strip.SelectThumbnail(p - 1);
    Finish();
}

void EditCommands::MoveEarlier()
{
    MoveSelected(-1);
}

void EditCommands::MoveLater()
{
    MoveSelected(1);
}

void EditCommands::MoveSelected(int step)
{
    if (!HoldsPresentation())
        return;
    WaitCursor wait;
    ThumbnailOperations& strip = m_window.Thumbnails();
    int first = strip.FirstVisibleThumbnail();
    const int p = strip.FirstSelectedThumbnail();
    if (!MoveImage(m_session, p, p + step))
        return;
    if (step < 0 && first == p) {
        // The image was the first one shown: the view follows it one place back.
        if (first == 1)
            strip.BringIntoView(p - 1);
        --first;
    } else if (step > 0 && p - first + 1 > 2) {
        // The image was third or further in the row: the view follows it one place on.
        ++first;
    }
    strip.RefreshThumbnails(first);
    strip.SelectThumbnail(p + step);
    Finish();
}

void EditCommands::MoveTo(int from, int to)
{
    if (!HoldsPresentation())
        return;
    WaitCursor wait;
    ThumbnailOperations& strip = m_window.Thumbnails();
    // The user dropped it where they were looking: the view stays.
    const int first = strip.FirstVisibleThumbnail();
    if (!MoveImage(m_session, from, to))
        return;
    strip.RefreshThumbnails(first);
    strip.SelectThumbnail(to);
    Finish();
}
