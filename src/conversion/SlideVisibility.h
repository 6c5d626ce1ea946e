#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Which slides of a deck are hidden from the show, as the deck's own parts say. The office
// leaves exactly these out when asked to export only the slides a presenter shows.

// A .pptx slide part (ppt/slides/slideN.xml): hidden when its root says show="0" (or "false");
// nothing when the part is damaged or is not a slide.
std::optional<bool> PptxSlideHidden(QByteArrayView slideXml);

// The relationships of a package part (.rels): id -> target, as written; nothing when damaged.
std::optional<QHash<QString, QString>> ReadRelationships(QByteArrayView relsXml);

// The package member a relationship target of a part in folder names ("slides/slide1.xml"
// from "ppt" is "ppt/slides/slide1.xml"); empty when it leaves the package.
QString ResolvePartTarget(const QString& folder, const QString& target);

// The hidden pages (1-based) of an .odp's content.xml: a page is hidden by its drawing-page
// style's presentation:visibility="hidden", or by that attribute on the page itself. Nothing
// when the content is damaged or is not a presentation's.
std::optional<QList<int>> HiddenPresentationPages(QByteArrayView contentXml);
