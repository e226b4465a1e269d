/*
 * Draws one share cell in layers: the row's background and selection first, then the track, the
 * filled part over it and the percentage at the right. The value is read from the model inside
 * paint, so the delegate itself holds only the role to read. sizeHint keeps the column wide enough
 * for the layout that paint derives from the cell's width.
 */
#include "ui/widgets/share_bar_delegate.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "engine/core/text_format.h"

namespace brisolt {
namespace {

// The colours of the style sheet's QProgressBar and of the category table's percentages.
const QColor TRACK(0xe4, 0xe9, 0xf0);
const QColor CHUNK(0x08, 0x7f, 0x75);
const QColor PERCENT(0x0f, 0x76, 0x6e);
constexpr int BAR_HEIGHT = 9;
constexpr int PERCENT_WIDTH = 50;

} // namespace

ShareBarDelegate::ShareBarDelegate(int role, QObject* parent) : QStyledItemDelegate(parent), _role(role)
{
}

void ShareBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The row's ground and selection, without any text.
    QStyleOptionViewItem ground = option;
    initStyleOption(&ground, index);
    ground.text.clear();
    QStyledItemDelegate::paint(painter, ground, QModelIndex());

    // A value that does not convert to a number reads as 0, which leaves a bare track and "0.0%".
    const double share = std::clamp(index.data(_role).toDouble(), 0.0, 1.0);
    const QRect cell = option.rect.adjusted(6, 0, -6, 0);
    const QRect text_rect(cell.right() - PERCENT_WIDTH + 1, cell.top(), PERCENT_WIDTH, cell.height());
    // In a cell 200 px wide starting at 0, the margins leave 6 to 194, the text takes the last 50
    // px from 144, and the track runs 130 px from 6 to 136.
    const QRectF track(cell.left(), cell.center().y() - BAR_HEIGHT / 2.0 + 0.5,
                       std::max(0, cell.width() - PERCENT_WIDTH - 8), BAR_HEIGHT);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(TRACK);
    painter->drawRoundedRect(track, 4.5, 4.5);
    if (share > 0) {
        QRectF chunk = track;
        // A tiny share still gets 1 px, so it looks different from zero.
        chunk.setWidth(std::max(track.width() * share, 1.0));
        painter->setBrush(CHUNK);
        painter->drawRoundedRect(chunk, 4.5, 4.5);
    }
    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(option.state.testFlag(QStyle::State_Selected) ? option.palette.highlightedText().color() : PERCENT);
    painter->drawText(text_rect, Qt::AlignRight | Qt::AlignVCenter,
                      QString::fromStdString(format_fixed(share * 100.0, 1)) + QStringLiteral("%"));
    painter->restore();
}

QSize ShareBarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    // At 100 px, the margins, gap and percentage leave 30 px of track.
    hint.setWidth(std::max(hint.width(), 100));
    return hint;
}

} // namespace brisolt
