#include "TransitionPainter.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

enum Kind : std::uint8_t { SlideIn = 5, Dissolve = 6, Wipe = 11 };
enum Direction : std::uint8_t { RightToLeft = 1, BottomToTop = 2, LeftToRight = 3, TopToBottom = 4 };

constexpr int BlockCount = TransitionPainter::DissolveColumns * TransitionPainter::DissolveRows;

// The order in which the dissolve's blocks turn: a fixed shuffle, the same on every run.
const std::array<int, BlockCount>& DissolveOrder()
{
    static const std::array<int, BlockCount> order = [] {
        std::array<int, BlockCount> blocks{};
        for (int i = 0; i < BlockCount; ++i)
            blocks[std::size_t(i)] = i;
        std::uint32_t state = 0x2545F491u;
        for (int i = BlockCount - 1; i > 0; --i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            std::swap(blocks[std::size_t(i)], blocks[state % std::uint32_t(i + 1)]);
        }
        return blocks;
    }();
    return order;
}

// Where the incoming frame stands (slide-in) or which part of it shows (wipe), along one side.
int Covered(int length, double progress)
{
    return int(std::lround(length * progress));
}

} // namespace

QList<QRect> TransitionPainter::DissolveBlocks(const QRect& area, double progress)
{
    const int shown = int(std::lround(std::clamp(progress, 0.0, 1.0) * BlockCount));
    QList<QRect> blocks;
    blocks.reserve(shown);
    const auto& order = DissolveOrder();
    for (int i = 0; i < shown; ++i) {
        const int block = order[std::size_t(i)];
        const int column = block % DissolveColumns;
        const int row = block / DissolveColumns;
        // Edges from the same formula on both sides, so neighbouring blocks meet without a seam.
        const int left = area.left() + column * area.width() / DissolveColumns;
        const int right = area.left() + (column + 1) * area.width() / DissolveColumns;
        const int top = area.top() + row * area.height() / DissolveRows;
        const int bottom = area.top() + (row + 1) * area.height() / DissolveRows;
        if (right > left && bottom > top)
            blocks.append(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    }
    return blocks;
}

void TransitionPainter::Paint(QPainter& painter, const QRect& area, const QImage& from, const QImage& to,
                              std::uint16_t effect, double progress)
{
    progress = std::clamp(progress, 0.0, 1.0);
    const auto kind = std::uint8_t(effect >> 8);
    const auto direction = std::uint8_t(effect & 0xFF);
    const bool known = (kind == SlideIn || kind == Wipe) ? (direction >= RightToLeft && direction <= TopToBottom)
                                                          : (kind == Dissolve);
    if (!known || progress >= 1.0) {
        painter.drawImage(area, to);
        return;
    }
    painter.drawImage(area, from);
    if (progress <= 0.0)
        return;

    const int w = area.width();
    const int h = area.height();
    if (kind == Dissolve) {
        // The source rectangle is in the image's own pixels.
        const double sx = double(to.width()) / std::max(w, 1);
        const double sy = double(to.height()) / std::max(h, 1);
        for (const QRect& block : DissolveBlocks(area, progress)) {
            const QRectF part((block.left() - area.left()) * sx, (block.top() - area.top()) * sy,
                              block.width() * sx, block.height() * sy);
            painter.drawImage(QRectF(block), to, part);
        }
        return;
    }

    if (kind == SlideIn) {
        // The next slide moves in over the one shown, from the side the direction starts at.
        QPoint offset;
        switch (direction) {
        case LeftToRight: offset.setX(-(w - Covered(w, progress))); break;
        case RightToLeft: offset.setX(w - Covered(w, progress)); break;
        case TopToBottom: offset.setY(-(h - Covered(h, progress))); break;
        case BottomToTop: offset.setY(h - Covered(h, progress)); break;
        }
        painter.save();
        painter.setClipRect(area);
        painter.drawImage(area.translated(offset), to);
        painter.restore();
        return;
    }

    // Wipe: the next slide stands still and is uncovered from one side.
    QRect shown = area;
    switch (direction) {
    case LeftToRight: shown.setWidth(Covered(w, progress)); break;
    case RightToLeft: shown.setLeft(area.left() + w - Covered(w, progress)); break;
    case TopToBottom: shown.setHeight(Covered(h, progress)); break;
    case BottomToTop: shown.setTop(area.top() + h - Covered(h, progress)); break;
    }
    painter.save();
    painter.setClipRect(shown);
    painter.drawImage(area, to);
    painter.restore();
}
