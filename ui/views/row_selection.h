#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

namespace brisolt {

/// The selection of a list of row widgets, one row per index: a click selects one row,
/// Ctrl+click adds or takes out one row, Shift+click selects from the last clicked row to
/// this one, Ctrl+A (with the keyboard focus in the list) selects every row, and Up and
/// Down select the row above or below the one chosen last (the first or last row when none
/// was), scrolling it into view. Rows may be
/// built later than the selection changes (a lazily built list): a row takes its state
/// when it is attached. A selected row has the property `selected` (true), which the
/// application's style sheet draws. GUI thread only.
class RowSelection : public QObject
{
    Q_OBJECT

public:
    /// `list` takes the keyboard focus when a row is clicked, and holds the Ctrl+A shortcut.
    RowSelection(QWidget* list, QObject* parent);

    /// Starts a new list of `count` rows, none selected.
    void reset(std::size_t count);
    /// Makes `row` the widget of row `index`: clicks on it (and on its children) select,
    /// and a context menu on it is reported by menuRequested.
    void attach(QWidget* row, std::size_t index);

    /// The selected rows, in row order.
    std::vector<std::size_t> selected() const;
    bool is_selected(std::size_t index) const;
    bool empty() const { return _count_selected == 0; }
    /// The row clicked last, if any.
    std::optional<std::size_t> current() const { return _anchor; }
    /// The widget of row `index` when it is built; null otherwise.
    QWidget* row(std::size_t index) const;

    void select_all();
    /// Selects only the row `step` rows from the one chosen last, as Up (-1) and Down (1) do.
    void move_by(int step);
    /// Does what a click with `modifiers` on row `index` does.
    void click(std::size_t index, Qt::KeyboardModifiers modifiers);

Q_SIGNALS:
    void selectionChanged();
    /// A context menu was asked for on row `index`, at `global_pos`.
    void menuRequested(std::size_t index, const QPoint& global_pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _set(std::size_t index, bool on);
    void _show(std::size_t index);
    std::optional<std::size_t> _index_of(QObject* row) const;

    QWidget* _list; ///< not owned
    std::vector<bool> _selected;
    std::vector<QPointer<QWidget>> _rows;
    std::size_t _count_selected = 0;
    std::optional<std::size_t> _anchor;
};

} // namespace brisolt
