#pragma once

#include <filesystem>
#include <vector>

#include <QFrame>

#include "engine/core/operation_model.h"

class QLabel;
class QScrollArea;
class QWidget;

namespace brisolt {

class FileRow;

/// The card that shows what a rename or organize run would do: one FileRow per
/// (original path, new path) pair, at most MAX_VISIBLE_ROWS of them, and a count of all
/// pairs. It only displays.
///
/// Rows are built when they first come into view (scrolling builds the rest), so a refill
/// after every keystroke costs a handful of rows, not MAX_VISIBLE_ROWS of them; the list
/// still scrolls through every shown pair. Rows are rebuilt on every refill, never
/// reused, and at most MAX_VISIBLE_ROWS row widgets ever exist. GUI thread only.
class OperationPreview : public QFrame
{
    Q_OBJECT

public:
    static constexpr int MAX_VISIBLE_ROWS = 200;
    /// Space between two rows.
    static constexpr int ROW_SPACING = 4;

    explicit OperationPreview(QWidget* parent = nullptr);

    /// Shows the pairs in the order given, replacing whatever was shown.
    void set_preview(const PathPairs& operations);
    /// Shows the pairs (each with its note, if any), then a row for each refused file with
    /// its reason; the count says
    /// how many files will change and how many cannot.
    void set_preview(const Preview& preview);
    /// Removes every row (deferred deletion) and empties the count text; keeps the title.
    void clear();
    void set_title(const QString& title);

    /// How many rows the list holds (the first MAX_VISIBLE_ROWS pairs, then refused files).
    std::size_t row_count() const { return _shown.size() + _refused.size(); }
    /// The row at `index` (< row_count()), built now if it has not come into view yet.
    /// Owned by list_container.
    FileRow* row(std::size_t index);
    /// How many row widgets exist now.
    std::size_t built_row_count() const;

    // Children, owned through the Qt parent chain.
    QLabel* title_label = nullptr;
    QLabel* count_label = nullptr;
    QScrollArea* scroll_area = nullptr;
    QWidget* list_container = nullptr; ///< holds the rows, stacked from the top

Q_SIGNALS:
    /// A row's "✕" was clicked; carries that row's original path.
    void removeRequested(const std::filesystem::path& file_path);
    /// A context menu was asked for on a row (by the mouse, or by the menu key or Shift+F10
    /// for the row holding the keyboard focus, else the first row), at `global_pos`;
    /// carries that row's original path.
    void menuRequested(const std::filesystem::path& file_path, const QPoint& global_pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Renders the counts again in a new language.
    void changeEvent(QEvent* event) override;

private:
    void _build();
    FileRow* _build_row(std::size_t index);
    int _row_height();
    void _place(FileRow* row, std::size_t index) const;
    void _build_rows_in_view();
    void _menu_from_keyboard();

    /// Shows the counts of the preview on show (nothing when there is none).
    void _show_counts() const;

    std::size_t _total_pairs = 0;      ///< pairs of the preview on show
    std::size_t _total_refused = 0;    ///< refused files of the preview on show
    bool _has_preview = false;         ///< set_preview was called since the last clear()
    PathPairs _shown;                  ///< the pairs the list holds, in order
    std::vector<RefusedFile> _refused; ///< the refused files the list holds after the pairs
    std::vector<PairNote> _notes;      ///< remarks on shown pairs, by increasing position
    std::vector<FileRow*> _rows;       ///< one slot per shown pair; null until built
    int _row_height_cache = 0;         ///< height of one row, measured on the first built row
};

} // namespace brisolt
