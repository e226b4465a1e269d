#pragma once

#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

#include "engine/history/history.h"
#include "ui/path_list.h"

class QEvent;
class QLabel;
class QPoint;
class QPushButton;
class QTableWidget;

namespace brisolt {

/// The recorded operations, newest first: kind, time, number of files and the first
/// names of each; below, every pair of the chosen entry (path before → path after; for a
/// file in the trash, its place there). "Deshacer seleccionada" asks the window to undo
/// the chosen entry, which decides whether it can. Not modal: the window stays usable and
/// keeps it up to date (set_entries, set_busy). Names and paths are shown exactly as they
/// are; every other text follows the language, also while the panel is open.
/// GUI thread only.
class HistoryPanel : public QDialog
{
    Q_OBJECT

public:
    explicit HistoryPanel(QWidget* parent = nullptr);

    /// Lists `entries` (newest first), keeping the chosen entry when it is still there,
    /// else choosing the newest; clears the notice.
    void set_entries(std::vector<HistoryEntry> entries);
    /// While an operation runs nothing can be undone from here.
    void set_busy(bool busy);
    /// The chosen entry, if any.
    std::optional<HistoryEntry> selected_entry() const;
    /// Chooses the entry with `entry_id`; whether it is listed.
    bool select_entry(const std::string& entry_id);

    /// Says that the chosen entry cannot be undone because `later` touched its files since.
    void show_blocked(const HistoryEntry& later);
    /// Says that the chosen entry is no longer in the history.
    void show_gone();

    /// The files of the chosen entry where they are now that a context menu on the
    /// details row `clicked_row` acts on: the selected rows when that row is one of them
    /// (in list order), otherwise that row alone; empty without such a row.
    PathList current_paths(int clicked_row) const;

    // Children, owned through the Qt parent chain.
    QLabel* heading = nullptr;
    QLabel* empty_label = nullptr;
    QTableWidget* entries_table = nullptr;
    QLabel* details_heading = nullptr;
    QTableWidget* details_table = nullptr;
    QLabel* notice = nullptr;
    QPushButton* undo_btn = nullptr;
    QPushButton* close_btn = nullptr;

Q_SIGNALS:
    /// The user asked to undo the chosen entry (selected_entry).
    void undoRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    enum class Notice
    {
        NONE,
        BLOCKED,
        GONE,
    };

    void _show_texts();
    void _fill_entries();
    void _show_details();
    void _show_notice();
    void _update_undo_button();
    /// The one file context menu (open, open folder, copy path) for current_paths(row).
    void _show_file_menu(int row, const QPoint& global_pos);
    int _selected_row() const;

    std::vector<HistoryEntry> _entries;
    bool _busy = false;
    Notice _notice = Notice::NONE;
    std::optional<HistoryEntry> _blocking; ///< the later entry named by a BLOCKED notice
};

} // namespace brisolt
