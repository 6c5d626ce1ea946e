#pragma once

#include <QList>
#include <QRect>

#include <cstdint>

class QImage;
class QPainter;

// Draws one moment of the change from one slide to the next as the projector shows it. The
// effect code's high byte is the kind (5 slide-in, 11 wipe, 6 dissolve), its low byte the
// direction (3 left to right, 1 right to left, 4 top to bottom, 2 bottom to top); any other
// code, 0 among them, is a plain cut.
class TransitionPainter {
public:
    // from and to are whole frames the size of area; progress runs from 0 (only from) to 1
    // (only to).
    static void Paint(QPainter& painter, const QRect& area, const QImage& from, const QImage& to,
                      std::uint16_t effect, double progress);

    // The dissolve shows the next slide block by block in a fixed scattered order: the blocks
    // of area that show it at this progress.
    static QList<QRect> DissolveBlocks(const QRect& area, double progress);

    static constexpr int DissolveColumns = 64;   // 16-pixel blocks on the projector's 1024 x 768
    static constexpr int DissolveRows = 48;
};
