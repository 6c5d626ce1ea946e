#pragma once

#include "AppState.h"
#include "app/JobMessage.h"

#include <QString>
#include <QStringList>

// What a file is to the program, by its extension: an image it adds, a slide deck it converts,
// a stored presentation it opens (".plf"), or none of these. The extension is the text from the
// path's last "." to its end (the whole path when it has none), compared without regard to case.
enum class DroppedKind { Image, Deck, Presentation, Other };
// The extensions of images, lower case with their dot: ".jpg", ".jpeg", ".bmp"; also ".png",
// ".tif", ".tiff", ".webp", and the phone formats ".heic", ".heif", ".avif".
const QStringList& ImageExtensions();
// The extensions of slide decks: ".ppt"; also ".pptx", ".odp" and ".pdf".
const QStringList& DeckExtensions();
DroppedKind KindOf(const QString& path);

// Keeps the images of list (those of ImageExtensions),
// moves the slide decks (".ppt"; also ".pptx", ".odp", ".pdf") in order to decks, which is
// emptied first, and removes every other path. A path's extension is the text from its last
// "." to its end (the whole path when it has none), compared without regard to case.
void ExtensionFilter(QStringList& list, QStringList& decks);

// The stored presentations (".plf", in any case) among paths, in their order.
QStringList PresentationFiles(const QStringList& paths);

// What a drop of files on the window does.
struct DropOutcome {
    enum class Action {
        OpenPresentation,   // open presentation in place of the one shown
        ConvertDeck,        // convert deck into a new presentation
        AddImages,          // add the images (possibly none) to the presentation, or make a new one
        FocusOnly,          // only give the strip the keyboard focus
    };
    Action action = Action::FocusOnly;
    QString deck;
    QString presentation;
    // What the user handed over and does not get, said before the rest is done: a deck that is
    // not converted and why, or the files left out beside the deck that is.
    JobMessages notices;
};

// The one place that decides what a drop does, once ExtensionFilter has sorted its files (decks
// and presentations in name order): a window that holds no job opens the first stored
// presentation and ignores everything else (a drop of a stored presentation's whole folder means
// the presentation, not its images); else an empty window with the office at hand converts the
// first deck and ignores everything else; otherwise a window that can take images adds the images
// and ignores the decks. images are the drop's images, only counted here. Decks and images left
// out beside a stored presentation are its own files and go without a word.
DropOutcome ChooseDropOutcome(AppState state, bool officeAvailable, const QStringList& decks,
                              const QStringList& presentations = {}, const QStringList& images = {});
