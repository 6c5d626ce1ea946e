#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The office follows links inside a deck's SVG pictures (an <image> naming "file:///..." or a web
// address, an external entity) past every guard of its own: a deck could show a picture of this
// computer, or tell its sender it was opened. Before the office reads a deck, every such link is
// made inert: href values that leave the picture ("#id" and "data:" stay) become "#", and the
// document type declaration (where entities live) goes.

// The SVG with its links made inert; *changed tells whether anything was.
QByteArray WithoutSvgLinks(QByteArrayView svg, bool* changed);

// The deck (.pptx, .odp and the other packages, or a flat ODF file) with the links of every SVG
// picture in it made inert; nothing when no picture needed it (or the deck is of another kind).
std::optional<QByteArray> DeckWithoutSvgLinks(QByteArrayView deck);

// Copies source to target as CopyFileSafely does, rewritten by DeckWithoutSvgLinks where needed.
// A ZIP package the reader cannot take apart is not copied: false, with *error 0 (the deck is
// refused), since its pictures could not be looked at.
bool CopyDeckWithoutSvgLinks(const QString& source, const QString& target, int* error);
