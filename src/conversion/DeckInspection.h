#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a deck's own bytes tell before the office reads it. The office cannot read a deck that
// needs a password (it has no one to ask), and it makes one blank slide of a deck without any,
// so both are told here.
struct DeckFacts {
    bool passwordProtected = false;
    int slideCount = -1;   // -1 when the format does not tell, or the file is damaged
    // The slides hidden from the show, 1-based and ascending, when hiddenKnown: the format tells
    // and every slide could be read for it.
    QList<int> hiddenSlides;
    bool hiddenKnown = false;
    // An office document of another kind (a drawing, a text, a spreadsheet), which the office
    // reads but makes no slides of.
    bool otherDocument = false;
};

DeckFacts InspectDeck(QByteArrayView bytes);

// The slides of a .pptx's ppt/presentation.xml (its first slide list) and the pages of an .odp's
// content.xml; -1 when the XML is damaged or is not what it should be.
int CountSlideList(QByteArrayView presentationXml);
// The same slide list as the relationship ids of its slides, in order.
std::optional<QStringList> ReadSlideList(QByteArrayView presentationXml);
int CountPresentationPages(QByteArrayView contentXml);
// The file is mapped, not read: decks can be large. An unreadable file tells nothing.
DeckFacts InspectDeckFile(const QString& path);

