#pragma once

#include <QStyledItemDelegate>

namespace brisolt {

/// Draws a size cell of a results table as the size rows of the window do: a bar of the
/// row's share of the largest size (the model's SearchResultsModel::BAR_ROLE, 0 to 1000),
/// at most BAR_WIDTH wide, then the size text right-aligned in at least TEXT_WIDTH.
class SizeBarDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int BAR_WIDTH = 240;
    static constexpr int TEXT_WIDTH = 75;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace brisolt
