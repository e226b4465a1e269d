// The History panel: the recorded operations, kept up to date by the window, and the
// undo of any of them whose files no later entry touched.
#include "ui/main_window.h"

#include <algorithm>

#include "ui/dialogs/history_panel.h"

namespace brisolt {

void MainWindow::show_history()
{
    if (!_history_panel) {
        auto* panel = new HistoryPanel(this);
        panel->setAttribute(Qt::WA_DeleteOnClose);
        connect(panel, &HistoryPanel::undoRequested, this, [this] { _undo_chosen_entry(); });
        _history_panel = panel;
        _refresh_history();
    }
    _history_panel->show();
    _history_panel->raise();
    _history_panel->activateWindow();
}

HistoryPanel* MainWindow::history_panel() const
{
    return _history_panel;
}

void MainWindow::_refresh_history()
{
    // While an operation runs its worker may hold the history (an undo does, for as long
    // as it moves files): the panel keeps the copy read before, and undoes nothing.
    if (!_operation)
        _history_seen = _history->get_history();
    if (!_history_panel)
        return;
    _history_panel->set_busy(_operation.has_value());
    _history_panel->set_entries(_history_seen);
}

void MainWindow::_undo_chosen_entry()
{
    if (_operation || !_history_panel)
        return;
    const std::optional<HistoryEntry> chosen = _history_panel->selected_entry();
    if (!chosen)
        return;
    // The history as it is now, which another running copy may have changed.
    const std::vector<HistoryEntry> entries = _history->get_history();
    const auto it =
        std::find_if(entries.begin(), entries.end(), [&chosen](const HistoryEntry& e) { return e.id == chosen->id; });
    if (it == entries.end()) {
        _refresh_history();
        _history_panel->show_gone();
        return;
    }
    if (const std::optional<HistoryEntry> later = _history->later_entry_touching(it->id)) {
        _history_panel->show_blocked(*later);
        return;
    }
    _undo_entry(*it, _history_panel);
}

} // namespace brisolt
