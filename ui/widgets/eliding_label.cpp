#include "ui/widgets/eliding_label.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace brisolt {

ElidingLabel::ElidingLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

QSize ElidingLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidingLabel::set_elide_mode(Qt::TextElideMode mode)
{
    if (_mode == mode)
        return;
    _mode = mode;
    update();
}

void ElidingLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    const QRect area = contentsRect();
    // A few pixels of slack: bold text set by a style sheet can draw a little wider than
    // its metrics say, and the last glyph would be cut.
    constexpr int SLACK = 4;
    const QString shown = fontMetrics().elidedText(text(), _mode, area.width() - SLACK);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, static_cast<int>(alignment()) | Qt::TextSingleLine, shown);
}

} // namespace brisolt
