#pragma once
// Draws a type's share of its folder as a bar behind the percentage.

#include <QStyledItemDelegate>

namespace vorlent {

class ShareBar final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace vorlent
