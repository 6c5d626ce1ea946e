#pragma once

#include <QByteArray>

// The type of a HEIF file's primary item as its boxes declare it: "hvc1" for a single coded
// picture, "grid" for tiles, "iovl", "av01", ... Empty when the file does not say (no meta box,
// no primary item, an item entry of the old kind) or its boxes do not hold together.
// libheif builds a grid's canvas as RGB planes, so how a picture is best asked for depends on it.
QByteArray HeifPrimaryItemType(const QByteArray& file);

// Whether an item of the file is an AV1-coded picture ("av01"), whatever brands the file names.
bool HeifHasAv1Items(const QByteArray& file);

// Whether the primary item is a grid with a tile whose stream codes a smaller picture than the
// size the file declares for the tile (its ispe). libheif lays the canvas out by the declared
// sizes and pastes each decoded tile into it: the rest of the canvas would stay as allocated,
// never written. Read from the boxes and each tile's sequence header (HEVC: the parameter set in
// hvcC; AV1: av1C's OBUs or the start of the tile's data), before anything is decoded; false
// when the file does not tell (the tile is then left to the decoder).
bool HeifGridTilesCodedSmaller(const QByteArray& file);
