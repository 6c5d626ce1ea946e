/*
 * Sorts dropped paths by extension and decides what the drop does. ExtensionFilter leaves the
 * images in the caller's list and moves the decks to a second one; ChooseDropOutcome weighs that
 * second list against the program's state. Only the names are looked at, no file is opened.
 */
#include "DropOutcome.h"

namespace {

enum class DroppedKind { Image, Deck, Other };

DroppedKind KindOf(const QString& path)
{
    // The last dot counts: "a.b.PNG" gives ".png". A path without a dot is compared whole and
    // matches nothing, as every entry starts with one.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString extension = (dot < 0 ? path : path.mid(dot)).toLower();
    static const QStringList images{
        QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".bmp"),
        QStringLiteral(".png"), QStringLiteral(".tif"), QStringLiteral(".tiff"), QStringLiteral(".webp"),
    };
    static const QStringList decks{
        QStringLiteral(".ppt"), QStringLiteral(".pptx"), QStringLiteral(".odp"), QStringLiteral(".pdf"),
    };
    if (images.contains(extension))
        return DroppedKind::Image;
    if (decks.contains(extension))
        return DroppedKind::Deck;
    return DroppedKind::Other;
}

} // namespace

void ExtensionFilter(QStringList& list, QStringList& decks)
{
    decks.clear();
    QStringList kept;
    for (const QString& path : std::as_const(list)) {
        switch (KindOf(path)) {
        case DroppedKind::Image: kept.append(path); break;
        case DroppedKind::Deck: decks.append(path); break;
        case DroppedKind::Other: break;
        }
    }
    list = kept;
}

DropOutcome ChooseDropOutcome(AppState state, bool officeAvailable, const QStringList& decks)
{
    DropOutcome outcome;
    // Only the first deck is converted. In another state, or without the office program, decks do
    // not count and the state alone decides.
    if (!decks.isEmpty() && state == AppState::Empty && officeAvailable) {
        outcome.action = DropOutcome::Action::ConvertDeck;
        outcome.deck = decks.first();
        return outcome;
    }
    switch (state) {
    case AppState::Empty:
    case AppState::Saved:
    case AppState::Unsaved:
    case AppState::Modified:
        outcome.action = DropOutcome::Action::AddImages;
        break;
    default:
        outcome.action = DropOutcome::Action::FocusOnly;
        break;
    }
    return outcome;
}
