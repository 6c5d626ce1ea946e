/*
 * Paints a thumbnail card and tells the view how large its cell must be. paint takes picture,
 * state and number from the model's roles, while m_scale sizes the picture box both there and in
 * sizeHint, so the two stay in step. SetScale only stores its value; the view has to lay out and
 * paint again before it shows.
 */
#include "ThumbnailDelegate.h"

#include "ThumbnailModel.h"

#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QPalette>

#include <algorithm>

void ThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    // The view uses the same painter for other items, so the pen, brush, font and hints set below
    // must be undone by restore().
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = option.palette;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);

    // The card (picture, gap, number) sits in the middle of its cell.
    const QSizeF imageBox = QSizeF(ImageBox) * m_scale;
    // Margin, picture, gap, number and bottom margin. At scale 1 with a font 16 high this is 8 +
    // 120 + 6 + 16 + 10 = 160, so a cell 204 high leaves 22 above the card. In a cell too low for
    // it, the card starts at the top and is cut to the cell's height.
    const qreal cardHeight = 8 + imageBox.height() + 6 + option.fontMetrics.height() + 10;
    const QRectF full = QRectF(option.rect).adjusted(6, 0, -6, 0);
    const QRectF cell(full.left(), full.top() + std::max<qreal>(0, (full.height() - cardHeight) / 2), full.width(),
                      std::min(cardHeight, full.height()));
    const QColor highlight = palette.color(QPalette::Highlight);
    if (selected) {
        QColor fill = highlight;
        // The fill is translucent and stronger with the focus, so a selection looks different when
        // the keyboard is elsewhere.
        fill.setAlpha(focused ? 70 : 45);
        painter->setPen(QPen(highlight, 2));
        painter->setBrush(fill);
        painter->drawRoundedRect(cell.adjusted(1, 1, -1, -1), 6, 6);
    }
    // Where the keyboard is, plainly, also on an image that is not selected.
    if (focused) {
        painter->setPen(QPen(palette.color(QPalette::Text), 1.5, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(cell.adjusted(3.5, 3.5, -3.5, -3.5), 5, 5);
    }

    const QRectF box(cell.center().x() - imageBox.width() / 2.0, cell.top() + 8, imageBox.width(),
                     imageBox.height());
    const auto state = ThumbnailModel::State(index.data(ThumbnailModel::StateRole).toInt());
    const QPixmap pixmap = index.data(Qt::DecorationRole).value<QPixmap>();
    // A Ready state with a null pixmap falls through to the empty frame.
    if (state == ThumbnailModel::State::Ready && !pixmap.isNull()) {
        // Dividing by the pixel ratio gives the logical size: 320 x 240 pixels at ratio 2 become
        // 160 x 120 before the scale is applied.
        const QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatio() * m_scale;
        const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                            size.width(), size.height());
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0, 40));
        painter->drawRect(target.translated(2, 2));
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(target, pixmap, QRectF(pixmap.rect()));
        painter->setPen(QPen(QColor(0, 0, 0, 70), 1));
        painter->setBrush(Qt::NoBrush);
        // Moved out by half the pen's width, the line runs around the picture without covering its
        // edge.
        painter->drawRect(target.adjusted(-0.5, -0.5, 0.5, 0.5));
    } else {
        // Still being made, or the file cannot be read: an empty frame of the same size.
        painter->setPen(QPen(palette.color(QPalette::Mid), 1, Qt::DashLine));
        painter->setBrush(palette.color(QPalette::AlternateBase));
        painter->drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        if (state == ThumbnailModel::State::Unreadable) {
            painter->setPen(QPen(palette.color(QPalette::Mid), 2));
            const QPointF c = box.center();
            // The cross keeps its 28 by 28 size at every scale.
            painter->drawLine(c + QPointF(-14, -14), c + QPointF(14, 14));
            painter->drawLine(c + QPointF(-14, 14), c + QPointF(14, -14));
        }
    }

    // The number's area starts 6 below the box, not below the picture, so the numbers line up
    // whatever the picture's shape. It ends 2 above the card's bottom.
    const QRectF label(cell.left(), box.bottom() + 6, cell.width(), cell.bottom() - box.bottom() - 8);
    QFont font = option.font;
    font.setBold(selected);
    painter->setFont(font);
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    if (selected)
        painter->setPen(highlight.darker(130));
    painter->drawText(label, Qt::AlignHCenter | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

// Only the picture's growth is added: at 1.5 it gains 80 x 60, so 184 x 204 becomes 264 x 264.
// Scaling the whole cell would also widen the room for the text.
QSize ThumbnailDelegate::CellAt(qreal scale)
{
    const QSize grown = (QSizeF(ImageBox) * (scale - 1.0)).toSize();
    return CellSize + grown;
}

QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // A cell as tall as the strip makes it (see CIkThumb::resizeEvent).
    const auto* view = qobject_cast<const QListView*>(parent());
    // The grid size can enlarge the cell but never shrink it below the card's own. It counts only
    // when the delegate's parent is the list view and a grid has been set.
    const QSize cell = CellAt(m_scale);
    return view && view->gridSize().isValid() ? view->gridSize().expandedTo(cell) : cell;
}
