#pragma once

#include <QStyledItemDelegate>

// Draws one thumbnail as a card: the picture centred in its box, its position below, and a
// clear frame around the selected one. The box is ImageBox times the strip's scale, which
// grows the cards with a taller strip.
class ThumbnailDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr QSize ImageBox{160, 120};
    static constexpr QSize CellSize{184, 204};

    using QStyledItemDelegate::QStyledItemDelegate;

    void SetScale(qreal scale) { m_scale = scale; }
    qreal Scale() const { return m_scale; }
    // The cell of a card at a scale: CellSize grown with its picture, the text as it is.
    static QSize CellAt(qreal scale);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    qreal m_scale = 1.0;
};
