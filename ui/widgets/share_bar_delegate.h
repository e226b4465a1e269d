#pragma once

#include <QStyledItemDelegate>

namespace brisolt {

/// Draws a number from 0 to 1 (read under `role`) as the window's size bars do: a 9 px
/// teal bar on a grey track, with the percentage ("{:.1f}%") in bold teal after it. Used
/// for the share column of item views, where a QProgressBar per row would cost a widget
/// each. GUI thread only.
class ShareBarDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    ShareBarDelegate(int role, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int _role;
};

} // namespace brisolt
