#pragma once

#include <QStyledItemDelegate>

// Draws one thumbnail as a card: the picture centred in a fixed box, its position below, and a
// clear frame around the selected one.
class ThumbnailDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr QSize ImageBox{160, 120};
    static constexpr QSize CellSize{184, 204};

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
