#pragma once

#include "session/AppState.h"
#include "session/StripPosition.h"

#include <QString>
#include <QStringList>

// What a view of the presentation hears from PresentationController: everything it shows that
// a use case changed, in the order the use case changed it. The window redraws from it; a test
// or kvpx records it or ignores it. Positions are 0-based image positions; a strip is the
// session's, as the use case left it.
class PresentationObserver {
public:
    virtual ~PresentationObserver() = default;

    // The program's state is now state: the commands it allows, the empty window's picture.
    virtual void StateChanged(AppState state) = 0;
    // The presentation is now called after path (empty: it has no name yet).
    virtual void TitleChanged(const QString& path) = 0;
    // The number of images or the selection changed.
    virtual void CounterChanged() = 0;
    // A different presentation's images, shown at strip.
    virtual void ImagesReplaced(StripPosition strip) = 0;
    // The same presentation's images changed (an edit, an addition), shown at strip.
    virtual void ImagesChanged(StripPosition strip) = 0;
    // The same images, with another image selected.
    virtual void StripChanged(StripPosition strip) = 0;
    // No images any more.
    virtual void ImagesCleared() = 0;
    // The slides a conversion has made so far, named in the working folder, while it makes more.
    virtual void SlidesMade(const QStringList& names) = 0;
    // The user's attention goes back to the images (the end of a drop or of save as).
    virtual void FocusOnImages() = 0;
    // Work without a progress display begins or ends (a busy cursor, a repaint).
    virtual void BusyChanged(bool busy) = 0;
    // The program must end: a job failed, or the working copy could not be written.
    virtual void CloseRequested() = 0;
};
