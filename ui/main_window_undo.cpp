// Undo: the newest history entry, confirmed by the user, undone by a worker as an
// operation of its own.
#include "ui/main_window.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "engine/history/history.h"
#include "engine/workers/file_workers.h"
#include "engine/workers/worker_result.h"
#include "ui/i18n.h"
#include "ui/widgets/progress_panel.h"

namespace brisolt {
namespace {

/// Pairs of the entry named in the confirmation; the others are counted.
constexpr std::size_t NAMED_PAIRS = 5;

/// "2026-03-14 09:26:53" from a history time stamp ("2026-03-14T09:26:53.589793").
QString shown_time(const std::string& timestamp)
{
    QString text = QString::fromStdString(timestamp.substr(0, 19));
    return text.replace(QLatin1Char('T'), QLatin1Char(' '));
}

QString undo_heading(const HistoryEntry& entry)
{
    const std::size_t count = entry.entries.size();
    const bool rename = entry.operation_type == "rename";
    if (count == 1)
        return brisolt::tr(rename ? QStringLiteral("¿Deshacer el renombrado de 1 archivo?")
                                  : QStringLiteral("¿Deshacer la organización de 1 archivo?"));
    return brisolt::tr(rename ? QStringLiteral("¿Deshacer el renombrado de %1 archivos?")
                              : QStringLiteral("¿Deshacer la organización de %1 archivos?"))
        .arg(static_cast<qulonglong>(count));
}

/// One pair as it will be undone, newest first as undo goes: a rename gives the file its
/// old name back ("new.txt → old.txt"); a move takes it back to its old folder.
QString undo_line(const HistoryPair& pair, bool rename)
{
    const std::filesystem::path original(pair.first);
    const std::filesystem::path now(pair.second);
    return file_name_display(now) + QStringLiteral(" → ") +
           (rename ? file_name_display(original) : parent_display(original));
}

/// The whole question: what will be undone, when it was done, and the first files by name
/// (names as they are; the box shows plain text).
QString undo_question(const HistoryEntry& entry)
{
    QStringList lines{undo_heading(entry),
                      brisolt::tr(QStringLiteral("Realizado el %1")).arg(shown_time(entry.timestamp)), QString()};
    const bool rename = entry.operation_type == "rename";
    const std::size_t count = entry.entries.size();
    for (std::size_t k = 0; k < count && k < NAMED_PAIRS; ++k)
        lines << undo_line(entry.entries[count - 1 - k], rename);
    if (count > NAMED_PAIRS)
        lines << brisolt::tr(QStringLiteral("y %1 más")).arg(static_cast<qulonglong>(count - NAMED_PAIRS));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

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
    // The entry named in the question is the one undone, even if another is recorded meanwhile.
    const HistoryEntry entry = entries.front();
    if (!_confirm_undo(entry) || !_begin_operation(Operation::UNDO))
        return;
    _run_worker(UndoWorker::create(_history, entry.id));
}

bool MainWindow::_confirm_undo(const HistoryEntry& entry)
{
    QMessageBox box(QMessageBox::Question, brisolt::tr(QStringLiteral("Deshacer")), undo_question(entry),
                    QMessageBox::Yes | QMessageBox::Cancel, this);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(brisolt::tr(QStringLiteral("Deshacer")));
    box.button(QMessageBox::Cancel)->setText(brisolt::tr(QStringLiteral("Cancelar")));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Yes;
}

void MainWindow::_handle_undo_result(const UndoResult& result, bool cancelled)
{
    _relocate_lists(result.restored);
    _refresh_undo_button();
    _result_path.clear();
    if (!cancelled && result.restored.empty() && result.errors.empty()) {
        // Nothing was touched (entry gone, history busy, an empty entry): the history's words.
        const QString message = QString::fromStdString(result.message);
        const bool success = result.success;
        _render_progress(QString(), [this, message, success] {
            progress->update_progress(success ? 100 : 0, tr_message(message),
                                      success ? ProgressState::COMPLETE : ProgressState::FAILED);
        });
    } else {
        const Outcome outcome = outcome_of(result);
        _show_outcome(outcome, cancelled             ? ProgressState::CANCELLED
                               : outcome.failed == 0 ? ProgressState::COMPLETE
                               : outcome.done > 0    ? ProgressState::PARTIAL
                                                     : ProgressState::FAILED);
    }
    _show_open_buttons();
}

} // namespace brisolt
