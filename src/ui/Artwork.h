#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

class QPainter;

// The program's pictures, drawn in code so they stay sharp at any screen scale:
// the toolbar images (24 x 24), the picture of the empty window, the window icon and the pictures
// of the version dialog.
namespace Artwork {
QPixmap ToolbarImage(int command, qreal devicePixelRatio = 1.0);
QPixmap EmptyWindowPicture(QSize size, qreal devicePixelRatio = 1.0);
QIcon ApplicationIcon();
QImage ApplicationIconImage(int side);
// Draws the icon into a square of 24 x 24 units at the painter's origin (any device: an image, an SVG).
void PaintApplicationIcon(QPainter& painter);
// The version dialog's plate: light above, plain silver (192, 192, 192) below the middle, where
// the text lines sit on backgrounds of that colour.
QPixmap AboutBackground(QSize size, qreal devicePixelRatio = 1.0);
// The program's icon beside its name; as wide as the name needs.
QPixmap AboutLogo(const QString& name, qreal devicePixelRatio = 1.0);
// An etched line two pixels high.
QPixmap AboutRule(int width, qreal devicePixelRatio = 1.0);
} // namespace Artwork
