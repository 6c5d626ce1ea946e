#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

// The program's pictures, drawn in code so they stay sharp at any screen scale:
// the nine toolbar images (24 x 24), the picture of the empty window and the window icon.
namespace Artwork {
QPixmap ToolbarImage(int command, qreal devicePixelRatio = 1.0);
QPixmap EmptyWindowPicture(QSize size, qreal devicePixelRatio = 1.0);
QIcon ApplicationIcon();
} // namespace Artwork
