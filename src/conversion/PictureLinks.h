#pragma once

#include <QByteArrayView>
#include <QString>

// Whether a deck shows pictures by reference to a file or address outside it (a .pptx's
// external image relationships, an ODF draw:image whose link leaves the package). Such links
// are never followed; the office's editing view would draw a placeholder naming the link where
// the picture is missing, so such decks take the office's export, which draws nothing there.
bool LinksPicturesOutside(QByteArrayView deck);
bool LinksPicturesOutsideFile(const QString& path);
