#pragma once

#include <cstddef>
#include <functional>

#include <QObject>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace brisolt {

/// Fills the list of a scroll area with row widgets a batch at a time: the first batch
/// when a list is started, the next one whenever the user scrolls near the end (or the
/// rows built so far do not fill the view). A page with thousands of rows thus appears at
/// once; building them all up front costs seconds of widget creation, styling and layout.
///
/// The rows are made by the caller's function, called with the index of the row and the
/// list widget that becomes its parent; rows are appended in index order. GUI thread only.
class LazyList : public QObject
{
    Q_OBJECT

public:
    using RowMaker = std::function<QWidget*(std::size_t index, QWidget* list)>;

    /// `area` must outlive this object (make it the parent, or a sibling under one parent).
    LazyList(QScrollArea* area, std::size_t batch_size, QObject* parent = nullptr);

    /// Replaces the area's list by a fresh one (vertical layout, margins 0, `spacing`,
    /// closing stretch) of `count` rows and builds the first batch before showing it. The
    /// old list is hidden and scheduled for deletion.
    void start(std::size_t count, int spacing, RowMaker make_row);

    /// Builds the next batch, if any rows are left.
    void build_more();
    /// Builds every row that is left.
    void build_all();

    std::size_t built() const { return _built; }
    std::size_t count() const { return _count; }
    QWidget* container() const { return _container; }
    QVBoxLayout* layout() const { return _layout; }

private:
    void _build_until(std::size_t end);
    void _check_scroll();
    void _schedule_check();

    QScrollArea* _area; ///< not owned
    std::size_t _batch_size;
    std::size_t _count = 0;
    std::size_t _built = 0;
    RowMaker _make_row;
    QWidget* _container = nullptr; ///< owned by the area once installed
    QVBoxLayout* _layout = nullptr;
    bool _check_pending = false;
};

} // namespace brisolt
