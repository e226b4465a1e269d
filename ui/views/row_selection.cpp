/*
 * Keeps the selection as one flag per row index, apart from the row widgets, so a row can be
 * selected before its widget exists. Mouse presses arrive through the filter that attach()
 * installs, arrow keys through move_by(); both end in click(), which works out the new flags.
 * After reset(), flags change through _set(), which keeps the count and has _show() restyle the
 * row. reset() has to size the list before rows are attached, because attach() ignores an index
 * beyond it.
 */
#include "ui/views/row_selection.h"

#include <algorithm>
#include <utility>

#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace brisolt {

RowSelection::RowSelection(QWidget* list, QObject* parent) : QObject(parent), _list(list)
{
    _list->setFocusPolicy(Qt::StrongFocus);
    auto* all = new QShortcut(QKeySequence::SelectAll, _list, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(all, &QShortcut::activated, this, &RowSelection::select_all);
    for (const auto& [key, step] : {std::pair{Qt::Key_Up, -1}, std::pair{Qt::Key_Down, 1}}) {
        auto* move = new QShortcut(QKeySequence(key), _list, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        // A lambda cannot capture a structured binding by name before C++20, so `step = step`
        // makes a copy.
        connect(move, &QShortcut::activated, this, [this, step = step] { move_by(step); });
    }
}

void RowSelection::move_by(int step)
{
    // Without rows, `size() - 1` below would wrap round to a huge index.
    if (_selected.empty())
        return;
    const std::size_t last = _selected.size() - 1;
    std::size_t target = step > 0 ? 0 : last;
    // The step stops at both ends: with 5 rows and the anchor at 4, Down gives min(5, 4) = 4, and
    // Up from 0 stays at 0.
    if (_anchor)
        target = step > 0 ? std::min(*_anchor + 1, last) : (*_anchor > 0 ? *_anchor - 1 : 0);
    click(target, Qt::NoModifier);
    auto* area = qobject_cast<QScrollArea*>(_list);
    if (area == nullptr)
        return;
    // A lazily built list makes its next rows when it is scrolled to its end.
    if (row(target) == nullptr)
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    // Asked again because the scroll above may have built the row; if it did not, the row stays
    // selected without being scrolled to.
    if (QWidget* shown = row(target))
        area->ensureWidgetVisible(shown, 0, 0);
}

void RowSelection::reset(std::size_t count)
{
    _selected.assign(count, false);
    _rows.assign(count, nullptr);
    _count_selected = 0;
    _anchor.reset();
    Q_EMIT selectionChanged();
}

void RowSelection::attach(QWidget* row, std::size_t index)
{
    if (index >= _rows.size())
        return;
    _rows[index] = row;
    row->setProperty("selectable", true);
    // Catches up with a selection made before the widget existed. A widget not shown yet needs no
    // polish here, since Qt polishes it on its first show.
    if (_selected[index])
        row->setProperty("selected", true);
    row->installEventFilter(this);
}

std::vector<std::size_t> RowSelection::selected() const
{
    std::vector<std::size_t> indexes;
    for (std::size_t i = 0; i < _selected.size(); ++i) {
        if (_selected[i])
            indexes.push_back(i);
    }
    return indexes;
}

bool RowSelection::is_selected(std::size_t index) const
{
    return index < _selected.size() && _selected[index];
}

QWidget* RowSelection::row(std::size_t index) const
{
    return index < _rows.size() ? _rows[index].data() : nullptr;
}

void RowSelection::select_all()
{
    for (std::size_t i = 0; i < _selected.size(); ++i)
        _set(i, true);
    Q_EMIT selectionChanged();
}

void RowSelection::click(std::size_t index, Qt::KeyboardModifiers modifiers)
{
    if (index >= _selected.size())
        return;
    // Shift leaves the anchor in place, so ranges pivot on it: with the anchor at 3, Shift+click
    // on 6 selects 3 to 6, then Shift+click on 1 selects 1 to 3. Without an anchor the click
    // counts as if Shift were not held.
    if (modifiers.testFlag(Qt::ShiftModifier) && _anchor) {
        const std::size_t from = std::min(*_anchor, index);
        const std::size_t to = std::max(*_anchor, index);
        if (!modifiers.testFlag(Qt::ControlModifier)) {
            for (std::size_t i = 0; i < _selected.size(); ++i)
                _set(i, false);
        }
        for (std::size_t i = from; i <= to; ++i)
            _set(i, true);
    } else if (modifiers.testFlag(Qt::ControlModifier)) {
        _set(index, !_selected[index]);
        // The anchor moves even when the row is taken out, so current() can name an unselected
        // row.
        _anchor = index;
    } else {
        for (std::size_t i = 0; i < _selected.size(); ++i)
            _set(i, i == index);
        _anchor = index;
    }
    Q_EMIT selectionChanged();
}

void RowSelection::_set(std::size_t index, bool on)
{
    // An unchanged flag must not touch the count, and needs no restyling.
    if (_selected[index] == on)
        return;
    _selected[index] = on;
    _count_selected = on ? _count_selected + 1 : _count_selected - 1;
    _show(index);
}

void RowSelection::_show(std::size_t index)
{
    QWidget* widget = _rows[index];
    if (widget == nullptr)
        return;
    // The sheet's role: set on a selected row, taken away from the others.
    if (_selected[index])
        widget->setProperty("selected", true);
    else
        widget->setProperty("selected", QVariant());
    // A property is read by the style sheet only when the widget is polished again.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

std::optional<std::size_t> RowSelection::_index_of(QObject* row) const
{
    const auto found =
        std::find_if(_rows.begin(), _rows.end(), [row](const QPointer<QWidget>& entry) { return entry.data() == row; });
    if (found == _rows.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - _rows.begin());
}

bool RowSelection::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton) {
            if (const auto index = _index_of(watched)) {
                _list->setFocus(Qt::MouseFocusReason);
                click(*index, press->modifiers());
                return true;
            }
        }
    } else if (event->type() == QEvent::ContextMenu) {
        // The selection stays as it is; the receiver of menuRequested decides which rows the menu
        // covers.
        if (const auto index = _index_of(watched)) {
            _list->setFocus(Qt::MouseFocusReason);
            Q_EMIT menuRequested(*index, static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace brisolt
