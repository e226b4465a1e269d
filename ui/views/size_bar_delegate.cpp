/*
 * Paints a size cell in two layers: the style first draws the item with its text blanked, then a
 * rounded bar and the text go on top. The text's width is settled first and the bar gets what
 * remains, so a narrow column loses the bar before the figures.
 */
#include "ui/views/size_bar_delegate.h"

#include <algorithm>

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include "ui/views/search_results_model.h"

namespace brisolt {
namespace {

// The colours and height the style sheet gives the window's size bars.
const QColor TRACK(0xe4, 0xe9, 0xf0);
const QColor CHUNK(0x08, 0x7f, 0x75);
constexpr int BAR_HEIGHT = 9;
constexpr int GAP = 10;

void fill_rounded(QPainter* painter, const QRectF& rect, const QColor& colour)
{
    QPainterPath path;
    const qreal radius = std::min(rect.height(), rect.width()) / 2.0;
    path.addRoundedRect(rect, radius, radius);
    painter->fillPath(path, colour);
}

} // namespace

void SizeBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    // Blanked so that the style does not draw the text too; the copy taken above is drawn at the
    // end.
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget); // background and selection

    const QRect area = option.rect.adjusted(4, 0, -6, 0);
    const int text_width = std::max(TEXT_WIDTH, option.fontMetrics.horizontalAdvance(text));
    // QRect::right() is the last pixel inside, hence the + 1. In a cell 200 wide at x = 0, area
    // runs from 4 to 193, a text of 75 starts at 119, and the bar gets 119 - 10 - 4 = 105.
    const QRect text_rect(area.right() - text_width + 1, area.top(), text_width, area.height());
    const int bar_width = std::min(BAR_WIDTH, text_rect.left() - GAP - area.left());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (bar_width > BAR_HEIGHT) {
        // Half of the 9 pixel height leaves a fraction that the 0.5 makes whole, so the
        // antialiased edges fall on pixel boundaries.
        const QRectF track(area.left(), area.center().y() - BAR_HEIGHT / 2.0 + 0.5, bar_width, BAR_HEIGHT);
        fill_rounded(painter, track, TRACK);
        const int value = std::clamp(index.data(SearchResultsModel::BAR_ROLE).toInt(), 0, 1000);
        if (value > 0) {
            QRectF chunk = track;
            // A share above zero is at least as wide as the bar is high, so it shows as a dot: on
            // a track of 105, value 50 would be 5.25 and becomes 9, while 500 gives 52.5.
            chunk.setWidth(std::max<qreal>(BAR_HEIGHT, track.width() * value / 1000.0));
            fill_rounded(painter, chunk, CHUNK);
        }
    }
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    painter->drawText(text_rect, Qt::AlignRight | Qt::AlignVCenter, text);
    painter->restore();
}

QSize SizeBarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize text = QStyledItemDelegate::sizeHint(option, index);
    // Asks for half the full bar, 120 + 10 + 75 + 10 = 215 pixels; paint() lets the bar grow to
    // its maximum in a wider column.
    return {BAR_WIDTH / 2 + GAP + TEXT_WIDTH + 10, text.height()};
}

} // namespace brisolt
