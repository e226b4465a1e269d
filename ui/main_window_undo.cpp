// Undo of a history entry (the newest from the Undo button and Ctrl+Z, any other from the
// History panel), confirmed by the user, undone by a worker as an operation of its own.
#include "ui/main_window.h"

#include <QMessageBox>
#include <QPushButton>

#include "engine/history/history.h"
#include "engine/workers/file_workers.h"
#include "engine/workers/worker_result.h"
#include "ui/dialogs/history_panel.h"
#include "ui/dialogs/question.h"
#include "ui/history_text.h"
#include "ui/i18n.h"
#include "ui/widgets/progress_panel.h"

namespace brisolt {

void MainWindow::_request_undo()
{
    // Input that arrives while an operation runs never starts another one: the button is
    // disabled, and a key press queued meanwhile ends here.
    if (_operation)
        return;
    const std::vector<HistoryEntry> entries = _history->get_history();
    if (entries.empty()) {
        progress->show();
        _render_progress(QStringLiteral("Deshacer"), [this] {
            progress->update_progress(0, brisolt::tr(QStringLiteral("No hay operaciones para deshacer")),
                                      ProgressState::FAILED);
        });
        _result_path.clear();
        _show_open_buttons();
        return;
    }
    _undo_entry(entries.front(), this);
}

void MainWindow::_undo_entry(const HistoryEntry& entry, QWidget* parent)
{
    // The entry named in the question is the one undone, even if another is recorded meanwhile.
    if (!_confirm_undo(entry, parent) || !_begin_operation(Operation::UNDO))
        return;
    _run_worker(UndoWorker::create(_history, entry.id));
}

bool MainWindow::_confirm_undo(const HistoryEntry& entry, QWidget* parent)
{
    return ask_to_go_on(parent, QStringLiteral("Deshacer"), undo_question(entry), QStringLiteral("Deshacer"),
                        QMessageBox::Yes);
}

void MainWindow::_handle_undo_result(const UndoResult& result, bool cancelled)
{
    _relocate_lists(result.restored);
    _result_path.clear();
    if (result.blocked_by) {
        // Another running copy recorded a change to these files after the panel looked.
        const HistoryEntry later = *result.blocked_by;
        if (_history_panel)
            _history_panel->show_blocked(later);
        _render_progress(QString(), [this, later] {
            progress->update_progress(0, blocked_undo_text(later), ProgressState::FAILED);
        });
    } else if (!cancelled && result.restored.empty() && result.errors.empty()) {
        // Nothing was touched (entry gone, history busy, an empty entry): the history's words.
        const QString message = QString::fromStdString(result.message);
        const bool success = result.success;
        _render_progress(QString(), [this, message, success] {
            progress->update_progress(success ? 100 : 0, tr_message(message),
                                      success ? ProgressState::COMPLETE : ProgressState::FAILED);
        });
    } else {
        const Outcome outcome = outcome_of(result);
        _show_outcome(outcome, state_of(outcome, cancelled));
    }
    _show_open_buttons();
}

} // namespace brisolt
