/*
 * Sorts dropped paths by extension and decides the one action a drop leads to. KindOf is the
 * shared test behind ExtensionFilter and PresentationFiles, and ChooseDropOutcome works on the
 * lists they produce. It tries a stored presentation first, then a deck, then images, and adds
 * notices about decks or images left out.
 */
#include "DropOutcome.h"

#include "app/MessageNumbers.h"

#include <QFileInfo>

namespace {

JobMessage AboutDeck(int number, const QString& deck)
{
    return JobMessage{number, {QFileInfo(deck).fileName()}};
}

} // namespace

const QStringList& ImageExtensions()
{
    static const QStringList images{
        QStringLiteral(".jpg"),  QStringLiteral(".jpeg"), QStringLiteral(".bmp"),  QStringLiteral(".png"),
        QStringLiteral(".tif"),  QStringLiteral(".tiff"), QStringLiteral(".webp"), QStringLiteral(".heic"),
        QStringLiteral(".heif"), QStringLiteral(".avif"),
    };
    return images;
}

const QStringList& DeckExtensions()
{
    static const QStringList decks{
        QStringLiteral(".ppt"), QStringLiteral(".pptx"), QStringLiteral(".odp"), QStringLiteral(".pdf"),
    };
    return decks;
}

DroppedKind KindOf(const QString& path)
{
    // "Talk.PPTX" gives ".pptx" and counts as a deck. A dot in a folder name counts as well:
    // "a.b/file" gives ".b/file", which matches nothing.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString extension = (dot < 0 ? path : path.mid(dot)).toLower();
    if (ImageExtensions().contains(extension))
        return DroppedKind::Image;
    if (DeckExtensions().contains(extension))
        return DroppedKind::Deck;
    if (extension == QLatin1String(".plf"))
        return DroppedKind::Presentation;
    return DroppedKind::Other;
}

// list is both input and output. Stored presentations are dropped from it here, so
// PresentationFiles must be given the paths as they were before this call.
void ExtensionFilter(QStringList& list, QStringList& decks)
{
    decks.clear();
    QStringList kept;
    for (const QString& path : std::as_const(list)) {
        switch (KindOf(path)) {
        case DroppedKind::Image: kept.append(path); break;
        case DroppedKind::Deck: decks.append(path); break;
        case DroppedKind::Presentation:
        case DroppedKind::Other: break;
        }
    }
    list = kept;
}

QStringList PresentationFiles(const QStringList& paths)
{
    QStringList presentations;
    for (const QString& path : paths) {
        if (KindOf(path) == DroppedKind::Presentation)
            presentations.append(path);
    }
    return presentations;
}

DropOutcome ChooseDropOutcome(AppState state, bool officeAvailable, const QStringList& decks,
                              const QStringList& presentations, const QStringList& images)
{
    DropOutcome outcome;
    // The states in which no job runs and startup is over; in any other state the drop only moves
    // the focus.
    const bool idle = state == AppState::Empty || state == AppState::Saved || state == AppState::Unsaved
        || state == AppState::Modified;
    if (!presentations.isEmpty() && idle) {
        outcome.action = DropOutcome::Action::OpenPresentation;
        outcome.presentation = presentations.first();
        return outcome;
    }
    if (!decks.isEmpty() && state == AppState::Empty && officeAvailable) {
        outcome.action = DropOutcome::Action::ConvertDeck;
        outcome.deck = decks.first();
        // Images beside the deck, or further decks, are left out, so one notice names the deck
        // that is converted.
        if (decks.size() > 1 || !images.isEmpty())
            outcome.notices.append(AboutDeck(Msg::OnlyOneDeck, outcome.deck));
        return outcome;
    }
    // An empty window without the office also gets here with its decks, and then takes just the
    // images. With two decks dropped on a Saved presentation, the action is AddImages with a
    // single notice, naming the first deck.
    outcome.action = idle ? DropOutcome::Action::AddImages : DropOutcome::Action::FocusOnly;
    // A deck becomes a new presentation: it is not put into the one shown.
    if (idle && !decks.isEmpty())
        outcome.notices.append(AboutDeck(state == AppState::Empty ? Msg::DeckWithoutOffice : Msg::DeckNotIntoPresentation,
                                         decks.first()));
    return outcome;
}
