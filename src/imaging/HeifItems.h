#pragma once

#include <QByteArray>

// The type of a HEIF file's primary item as its boxes declare it: "hvc1" for a single coded
// picture, "grid" for tiles, "iovl", "av01", ... Empty when the file does not say (no meta box,
// no primary item, an item entry of the old kind) or its boxes do not hold together.
// libheif builds a grid's canvas as RGB planes, so how a picture is best asked for depends on it.
QByteArray HeifPrimaryItemType(const QByteArray& file);
