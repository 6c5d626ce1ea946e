#pragma once

#include <QString>

class Presentation;

// Whether the presentation stored at storedPlf is whole and the same as shown, whose images lie
// in shownFolder under its entries' names: the same slide-show values, the same number of
// images, and each stored image byte for byte the shown one at its place. False when the stored
// copy cannot be read, misses an image or differs anywhere.
bool StoredCopyMatches(const Presentation& shown, const QString& shownFolder, const QString& storedPlf);
