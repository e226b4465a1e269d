#include "ui/widgets/path_check_box.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "ui/plain_text.h"

namespace brisolt {
namespace {

/// The narrowest a box may be squeezed to, past its indicator.
constexpr int MINIMUM_TEXT_WIDTH = 80;
/// The fewest characters of folder worth showing before a shortened name.
constexpr int MINIMUM_FOLDER_CHARACTERS = 6;

} // namespace

QString elide_path(const QString& path, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        const QString name = path.mid(slash);
        const int room = width - metrics.horizontalAdvance(name);
        // Below a few characters of folder the start of the path says nothing: give the
        // name's own middle up instead.
        if (room >= metrics.averageCharWidth() * MINIMUM_FOLDER_CHARACTERS)
            return metrics.elidedText(path.left(slash), Qt::ElideMiddle, room) + name;
    }
    return metrics.elidedText(path, Qt::ElideMiddle, width);
}

PathCheckBox::PathCheckBox(const QString& path, QWidget* parent)
    : QCheckBox(plain_button_text(path), parent), _path(path)
{
    setToolTip(plain_tool_tip(path));
    // A check box will not shrink below its text by default; this one shortens it instead.
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);
}

QSize PathCheckBox::minimumSizeHint() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    const QSize indicator = style()->sizeFromContents(QStyle::CT_CheckBox, &option, QSize(), this);
    return {indicator.width() + MINIMUM_TEXT_WIDTH, QCheckBox::minimumSizeHint().height()};
}

int PathCheckBox::_text_width() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // A few pixels of slack: text drawn by a style sheet can come out a little wider than
    // its metrics say, and the last glyph would be cut.
    constexpr int SLACK = 4;
    return style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).width() - SLACK;
}

QString PathCheckBox::shown_text() const
{
    return elide_path(_path, fontMetrics(), _text_width());
}

bool PathCheckBox::event(QEvent* event)
{
    // QWidget drops the context menu events of a disabled widget.
    if (event->type() == QEvent::ContextMenu && !isEnabled() && contextMenuPolicy() == Qt::CustomContextMenu) {
        Q_EMIT customContextMenuRequested(static_cast<QContextMenuEvent*>(event)->pos());
        return true;
    }
    return QCheckBox::event(event);
}

void PathCheckBox::paintEvent(QPaintEvent* /*event*/)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = plain_button_text(shown_text());
    painter.drawControl(QStyle::CE_CheckBox, option);
}

} // namespace brisolt
