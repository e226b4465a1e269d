#include "ui/views/lazy_list.h"

#include <algorithm>

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/views/page_parts.h"

namespace brisolt {

LazyList::LazyList(QScrollArea* area, std::size_t batch_size, QObject* parent)
    : QObject(parent), _area(area), _batch_size(std::max<std::size_t>(1, batch_size))
{
    QScrollBar* bar = _area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &LazyList::_schedule_check);
    connect(bar, &QScrollBar::rangeChanged, this, &LazyList::_schedule_check);
}

void LazyList::start(std::size_t count, int spacing, RowMaker make_row)
{
    _count = count;
    _built = 0;
    _make_row = std::move(make_row);
    _container = make_list_widget(spacing, &_layout);
    // Rows added before the list is installed cost no layout pass on a page on screen.
    _build_until(_batch_size);
    install_list_widget(_area, _container);
    _schedule_check();
}

void LazyList::build_more()
{
    _build_until(_built + _batch_size);
}

void LazyList::build_all()
{
    _build_until(_count);
}

void LazyList::_build_until(std::size_t end)
{
    end = std::min(end, _count);
    for (; _built < end; ++_built)
        append_to_list(_layout, _make_row(_built, _container));
}

void LazyList::_schedule_check()
{
    // Checked after the current layout pass: building rows inside a scroll bar's signal
    // would change the range the bar is reporting.
    if (_check_pending || _built >= _count)
        return;
    _check_pending = true;
    QTimer::singleShot(0, this, &LazyList::_check_scroll);
}

void LazyList::_check_scroll()
{
    _check_pending = false;
    if (_built >= _count || !_area->isVisible())
        return;
    const QScrollBar* bar = _area->verticalScrollBar();
    if (bar->value() >= bar->maximum() - bar->pageStep())
        build_more();
}

} // namespace brisolt
