// The one running operation of the window: starting it from a view's request, following
// its progress, showing its result, cancelling it. Undo is in main_window_undo.cpp.
#include "ui/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStandardPaths>

#include "engine/platform/recycle_bin.h"
#include "engine/trash/trash.h"
#include "engine/workers/file_workers.h"
#include "engine/workers/scan_workers.h"
#include "engine/workers/worker_result.h"
#include "ui/desktop_open.h"
#include "ui/dialogs/outcome_details.h"
#include "ui/i18n.h"
#include "ui/signal_bridge.h"
#include "ui/views/duplicates_view.h"
#include "ui/views/file_selection.h"
#include "ui/views/home_view.h"
#include "ui/views/organize_view.h"
#include "ui/views/rename_view.h"
#include "ui/views/scan_page.h"
#include "ui/views/search_view.h"
#include "ui/views/storage_view.h"
#include "ui/widgets/file_drop_zone.h"
#include "ui/widgets/live_scan_panel.h"
#include "ui/widgets/progress_panel.h"

namespace brisolt {
namespace {

/// How long closing the window waits for a cancelled worker to finish its current file
/// and its history save.
constexpr double CLOSE_WAIT_SECONDS = 30.0;

/// What the window shows of an operation, and where it runs.
struct OperationInfo
{
    const char* name;      ///< Spanish name on the progress panel
    const char* preparing; ///< Spanish status line while it starts
    Section section;       ///< the section whose page it keeps busy
};

OperationInfo describe(Operation operation)
{
    switch (operation) {
    case Operation::RENAME:
        return {"Renombrar", "Preparando renombrado…", Section::RENAME};
    case Operation::ORGANIZE:
        return {"Organizar", "Preparando organización…", Section::ORGANIZE};
    case Operation::DUPLICATE_SCAN:
        return {"Duplicados", "Preparando análisis…", Section::DUPLICATES};
    case Operation::TRASH: // its page is the one the files were chosen on (_trash_page)
        return {"Eliminar", "Preparando papelera…", Section::HOME};
    case Operation::STORAGE_SCAN:
        return {"Almacenamiento", "Preparando análisis…", Section::STORAGE};
    case Operation::SEARCH:
        return {"Buscar", "Preparando búsqueda…", Section::SEARCH};
    case Operation::UNDO:
        return {"Deshacer", "Preparando deshacer…", Section::HOME};
    case Operation::HARDLINK:
        return {"Reemplazar por enlaces", "Preparando enlaces…", Section::DUPLICATES};
    }
    return {"", "", Section::HOME};
}

/// Asks before deleting `count` files. With a recycle bin, whether to send them there;
/// without one, whether to delete them for good, which the run may then do. No answer
/// (or No, the default) when the user declined.
std::optional<WhenNoTrash> confirm_deletion(QWidget* parent, std::size_t count)
{
    if (RecycleBin::is_available()) {
        const QString question =
            brisolt::tr(QStringLiteral("¿Eliminar %1 archivos seleccionados?\n\nEsta acción no se puede deshacer."))
                .arg(count);
        if (QMessageBox::question(parent, brisolt::tr(QStringLiteral("Confirmar eliminación")), question,
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return std::nullopt;
        return WhenNoTrash::FAIL;
    }
    const QString question = brisolt::tr(QStringLiteral("La papelera no está disponible aquí. ¿Eliminar estos %1 "
                                                        "archivos de forma permanente?"))
                                 .arg(count);
    if (QMessageBox::question(parent, brisolt::tr(QStringLiteral("Confirmar eliminación")), question,
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return std::nullopt;
    return WhenNoTrash::DELETE_PERMANENTLY;
}

} // namespace

std::shared_ptr<HistoryManager> open_history()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return std::make_shared<HistoryManager>(
        path_from_local_file(QDir(folder).filePath(QStringLiteral("history.json"))));
}

void MainWindow::_connect_signals()
{
    _signal_bridge = new SignalBridge(this);
    connect(_signal_bridge, &SignalBridge::progress, this, &MainWindow::_on_progress);
    connect(_signal_bridge, &SignalBridge::completed, this, &MainWindow::_on_completed);
    connect(_signal_bridge, &SignalBridge::error, this, &MainWindow::_on_error);
    connect(_signal_bridge, &SignalBridge::cancelled, this, &MainWindow::_on_cancelled);

    connect(home_view, &HomeView::navigateRequested, this, &MainWindow::navigate);
    connect(home_view, &HomeView::filesSelected, this, &MainWindow::open_files);
    connect(rename_view, &RenameView::renameRequested, this, &MainWindow::_start_rename);
    connect(organize_view, &OrganizeView::organizeRequested, this, &MainWindow::_start_organize);
    connect(duplicates_view, &DuplicatesView::scanRequested, this, &MainWindow::_start_duplicate_scan);
    connect(duplicates_view, &DuplicatesView::deleteRequested, this,
            [this](const PathList& files) { _delete_files(files, duplicates_view); });
    connect(duplicates_view, &DuplicatesView::linkRequested, this, &MainWindow::_replace_with_links);
    connect(storage_view, &StorageView::scanRequested, this, &MainWindow::_start_storage_scan);
    connect(search_view, &SearchView::searchRequested, this, &MainWindow::_start_search);
    for (ScanPage* page : {static_cast<ScanPage*>(duplicates_view), static_cast<ScanPage*>(storage_view),
                           static_cast<ScanPage*>(search_view)})
        connect(page, &ScanPage::handOffRequested, this,
                [this, page](const PathList& files, HandOff target) { hand_off(files, target, page); });
    for (FileBatchPage* page : {static_cast<FileBatchPage*>(rename_view), static_cast<FileBatchPage*>(organize_view)})
        connect(page, &FileBatchPage::handOffRequested, this,
                [this](const PathList& files, HandOff target) { hand_off(files, target); });
}

// ---- Starters ------------------------------------------------------------------------

void MainWindow::_start_rename(const PathList& files, const RenameOperation& operation)
{
    if (!_begin_operation(Operation::RENAME))
        return;
    rename_view->set_busy(true);
    _run_worker(RenameWorker::create(files, operation, _history));
}

void MainWindow::_start_organize(const PathList& files, const MoveOperation& operation)
{
    if (!_begin_operation(Operation::ORGANIZE))
        return;
    organize_view->set_busy(true);
    _result_destination = operation.target_dir;
    _run_worker(OrganizeWorker::create(files, operation, _history));
}

void MainWindow::_start_duplicate_scan(const std::filesystem::path& directory)
{
    if (!_begin_operation(Operation::DUPLICATE_SCAN))
        return;
    duplicates_view->set_busy(true);
    DuplicateScanOptions options = duplicates_view->scan_options();
    options.roots.front() = directory;
    _run_worker(DuplicateScanWorker::create(std::move(options)));
}

void MainWindow::_delete_files(const PathList& files, ScanPage* from)
{
    const std::optional<WhenNoTrash> when_no_trash = confirm_deletion(this, files.size());
    if (!when_no_trash)
        return;
    if (!_begin_operation(Operation::TRASH))
        return;
    _trash_page = from;
    if (from != nullptr) {
        from->set_busy(true);
        from->live_panel->start(*when_no_trash == WhenNoTrash::DELETE_PERMANENTLY
                                    ? QStringLiteral("Eliminando archivos de forma permanente")
                                    : QStringLiteral("Enviando archivos a la papelera"),
                                QStringLiteral("Preparando eliminación segura…"));
    }
    _run_worker(DeleteWorker::create(files, *when_no_trash, _history));
}

void MainWindow::_start_storage_scan(const std::filesystem::path& directory)
{
    if (!_begin_operation(Operation::STORAGE_SCAN))
        return;
    storage_view->set_busy(true);
    StorageScanOptions options;
    options.sizes = storage_view->size_kind();
    options.keep_tree = true;
    _run_worker(StorageScanWorker::create(directory, options));
}

void MainWindow::_start_search(const SearchCriteria& criteria)
{
    // New criteria while a search runs replace it: it is cancelled, and the new one starts
    // once it has ended, so only one search ever writes to the results.
    if (_operation == Operation::SEARCH) {
        _next_search = criteria;
        if (_worker)
            _worker->cancel();
        return;
    }
    if (!_begin_operation(Operation::SEARCH))
        return;
    search_view->set_busy(true);
    search_view->set_searching(true);
    _run_worker(SearchWorker::create(criteria));
}

bool MainWindow::_start_next_search()
{
    if (!_next_search)
        return false;
    const SearchCriteria next = std::move(*_next_search);
    _next_search.reset();
    _start_search(next);
    return true;
}

bool MainWindow::_begin_operation(Operation operation)
{
    if (_operation) {
        _say_operation_running();
        return false;
    }
    _operation = operation;
    _cancel_requested = false;
    _result_path.clear();
    _result_destination.clear();
    _failures.clear();
    const OperationInfo info = describe(operation);
    _show_progress(QString::fromUtf8(info.name), QString::fromUtf8(info.preparing));
    for (const auto& [section, button] : nav)
        button->setEnabled(false);
    _set_starting_actions_blocked(true);
    return true;
}

void MainWindow::_say_operation_running()
{
    // Not modal: the running operation goes on and can still be cancelled meanwhile.
    if (!_busy_notice) {
        _busy_notice = new QMessageBox(
            QMessageBox::Information, brisolt::tr(QStringLiteral("Operación en curso")),
            brisolt::tr(QStringLiteral("Otra operación está en curso: espera a que termine o cancélala.")),
            QMessageBox::Ok, this);
        _busy_notice->setAttribute(Qt::WA_DeleteOnClose);
        _busy_notice->setWindowModality(Qt::NonModal);
    }
    _busy_notice->show();
    _busy_notice->raise();
}

void MainWindow::hand_off(const PathList& files, HandOff target, ScanPage* from)
{
    if (files.empty())
        return;
    // A missing file is named by the deletion's own outcome, among its failures.
    if (target == HandOff::TRASH) {
        _delete_files(files, from);
        return;
    }
    // Files handed on replace the list of a section, which is not done while a batch runs.
    if (_operation) {
        _say_operation_running();
        return;
    }
    PathList kept;
    PathList missing;
    for (const std::filesystem::path& file : files) {
        std::error_code error;
        if (std::filesystem::is_directory(file, error)) {
            const PathList inside = regular_files_in(file);
            kept.insert(kept.end(), inside.begin(), inside.end());
        } else if (std::filesystem::is_regular_file(file, error))
            kept.push_back(file);
        else
            missing.push_back(file);
    }
    if (!kept.empty()) {
        const bool to_rename = target == HandOff::RENAME;
        navigate(to_rename ? Section::RENAME : Section::ORGANIZE);
        if (to_rename)
            rename_view->add_files(kept);
        else
            organize_view->add_files(kept);
    }
    if (!missing.empty())
        _say_files_missing(missing);
}

void MainWindow::_say_files_missing(const PathList& missing)
{
    QString names;
    for (const std::filesystem::path& file : missing)
        names += QStringLiteral("\n") + file_name_display(file);
    if (!_missing_notice) {
        _missing_notice = new QMessageBox(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok, this);
        _missing_notice->setAttribute(Qt::WA_DeleteOnClose);
        _missing_notice->setWindowModality(Qt::NonModal);
        // The names are shown exactly as they are, never as markup.
        _missing_notice->setTextFormat(Qt::PlainText);
    }
    _missing_notice->setWindowTitle(brisolt::tr(QStringLiteral("Archivos no encontrados")));
    _missing_notice->setText(brisolt::tr(QStringLiteral("Estos archivos ya no existen y no se enviaron:")) + names);
    _missing_notice->show();
    _missing_notice->raise();
}

void MainWindow::_forget_files(const PathList& removed)
{
    if (removed.empty())
        return;
    search_view->remove_files(removed);
    storage_view->remove_files(removed);
    rename_view->remove_files(removed);
    organize_view->remove_files(removed);
}

void MainWindow::_set_starting_actions_blocked(bool blocked)
{
    rename_view->set_blocked(blocked);
    organize_view->set_blocked(blocked);
    for (ScanPage* page : {static_cast<ScanPage*>(duplicates_view), static_cast<ScanPage*>(storage_view),
                           static_cast<ScanPage*>(search_view)})
        page->set_blocked(blocked);
    // Files given on Home replace the Rename list.
    home_view->drop_zone->setEnabled(!blocked);
    _undo_shortcut->setEnabled(!blocked);
    _refresh_undo_button();
}

void MainWindow::_show_progress(const QString& operation, const QString& status)
{
    progress->show();
    _render_progress(operation, [this, status] {
        progress->update_progress(std::nullopt, brisolt::tr(status), ProgressState::PREPARING);
    });
    progress->cancel->show();
}

void MainWindow::_render_progress(const QString& operation, std::function<void()> status)
{
    if (!operation.isNull())
        _progress_operation = operation;
    _progress_status = std::move(status);
    _show_progress_texts();
}

void MainWindow::_show_progress_texts()
{
    if (!_progress_operation.isNull())
        progress->set_operation(brisolt::tr(_progress_operation), QString());
    if (_progress_status)
        _progress_status();
}

void MainWindow::_run_worker(std::shared_ptr<BaseWorker> worker)
{
    _worker = std::move(worker);
    const SignalBridge::Callbacks callbacks = _signal_bridge->worker_callbacks();
    _worker->set_callbacks(callbacks.on_progress, callbacks.on_completed, callbacks.on_error, callbacks.on_cancelled);
    // Held locally: a worker that cannot start reports its error at once, on this
    // thread, and that report ends the operation and drops _worker.
    const std::shared_ptr<BaseWorker> starting = _worker;
    starting->start();
}

ScanPage* MainWindow::_active_scan_page() const
{
    if (_operation == Operation::TRASH)
        return _trash_page;
    return _operation ? scan_page(describe(*_operation).section) : nullptr;
}

void MainWindow::_end_operation()
{
    _operation.reset();
    _worker.reset();
    for (const auto& [section, button] : nav)
        button->setEnabled(true);
    _set_starting_actions_blocked(false);
}

// ---- Reports of the running worker ---------------------------------------------------

void MainWindow::_on_progress(qint64 current, qint64 total, const QString& message)
{
    // Once the user asked to cancel, the panels keep saying so until the worker ends.
    if (!_operation || _cancel_requested)
        return;
    std::optional<double> percent;
    if (total > 0)
        percent =
            static_cast<double>(static_cast<qint64>(static_cast<double>(current) / static_cast<double>(total) * 100.0));
    _render_progress(QString(), [this, percent, message] {
        progress->update_progress(percent, tr_message(message), ProgressState::PROCESSING);
    });
    if (ScanPage* page = _active_scan_page())
        page->update_scan_progress(current, total, message);
}

void MainWindow::_on_completed(const WorkerData& result)
{
    const Operation finished = _operation.value_or(Operation::RENAME);
    _end_operation();
    if (const auto* operation = std::get_if<OperationResult>(&result))
        _handle_operation_result(finished, *operation, false);
    else if (const auto* duplicates = std::get_if<DuplicateScanResult>(&result)) {
        duplicates_view->set_busy(false);
        duplicates_view->show_results(*duplicates);
        progress->hide();
    } else if (const auto* storage = std::get_if<StorageScanResult>(&result)) {
        storage_view->set_busy(false);
        storage_view->show_results(*storage);
        progress->hide();
    } else if (const auto* found = std::get_if<SearchResults>(&result)) {
        search_view->set_busy(false);
        if (_start_next_search())
            return; // these results are already out of date
        search_view->show_search_results(*found);
        progress->hide();
    } else if (const auto* deleted = std::get_if<DeleteResult>(&result))
        _handle_delete_result(*deleted, false);
    else if (const auto* undone = std::get_if<UndoResult>(&result))
        _handle_undo_result(*undone, false);
    else if (const auto* linked = std::get_if<HardLinkResult>(&result))
        _handle_link_result(*linked, false);
    else
        progress->hide();
}

void MainWindow::_handle_operation_result(Operation finished, const OperationResult& result, bool cancelled)
{
    // The lists first, so that the previews are computed once, for the files as they are now.
    _relocate_lists(result.operations);
    rename_view->set_busy(false);
    organize_view->set_busy(false);
    const Outcome outcome =
        outcome_of(result, finished == Operation::ORGANIZE ? OutcomeKind::ORGANIZE : OutcomeKind::RENAME);
    if (result.successful > 0)
        _result_path = _result_folder(result);
    if (cancelled)
        _show_outcome(outcome, ProgressState::CANCELLED);
    else if (result.successful == 0 && result.failed == 0 && result.skipped > 0) {
        _result_path = _result_destination;
        _render_progress(QString(), [this] {
            progress->update_progress(100, brisolt::tr(QStringLiteral("Sin cambios necesarios")),
                                      ProgressState::COMPLETE);
        });
    } else
        _show_outcome(outcome, state_of(outcome));
    _show_open_buttons();
}

void MainWindow::_show_outcome(const Outcome& outcome, ProgressState state)
{
    _failures = outcome.failures;
    // Built from the outcome each time, so that a change of language shows it anew.
    _render_progress(QString(), [this, outcome, state] {
        QString text = outcome_counts(outcome);
        const QString names = failure_names(outcome);
        if (!names.isEmpty())
            text += QStringLiteral(" · ") + names;
        const bool ended_whole = state == ProgressState::COMPLETE || state == ProgressState::PARTIAL;
        progress->update_progress(ended_whole ? 100 : 0, text, state);
        progress->show_details_button(!outcome.failures.empty());
    });
}

void MainWindow::_show_details()
{
    if (_failures.empty())
        return;
    auto* dialog = new OutcomeDetailsDialog(progress->operation_label->text(), _failures, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    _details = dialog;
    dialog->show();
}

void MainWindow::_relocate_lists(const PathPairs& moves)
{
    rename_view->relocate_files(moves);
    organize_view->relocate_files(moves);
}

std::filesystem::path MainWindow::_result_folder(const OperationResult& result) const
{
    // The organize destination, or the folder of the first renamed file.
    if (!_result_destination.empty())
        return _result_destination;
    if (!result.operations.empty())
        return result.operations.front().second.parent_path();
    return {};
}

void MainWindow::_handle_delete_result(const DeleteResult& result, bool cancelled)
{
    if (_trash_page != nullptr)
        _trash_page->set_busy(false);
    // Exactly the files that went to the trash leave the groups, also after a cancel.
    duplicates_view->remove_files(result.deleted);
    _forget_files(result.deleted);
    const Outcome outcome = outcome_of(result);
    _show_outcome(outcome, state_of(outcome, cancelled));
    _show_open_buttons();
}

void MainWindow::_on_error(const QString& message)
{
    const bool deleting = _operation == Operation::TRASH;
    const bool searching = _operation == Operation::SEARCH;
    _end_operation();
    if (searching && _next_search) {
        search_view->set_busy(false);
        _start_next_search(); // the newer criteria may well work
        return;
    }
    _render_progress(QString(),
                     [this, message] { progress->update_progress(0, tr_message(message), ProgressState::FAILED); });
    _reset_view_states();
    if (deleting)
        duplicates_view->remove_missing_files();
}

void MainWindow::_on_cancelled(const WorkerData& partial)
{
    const Operation finished = _operation.value_or(Operation::RENAME);
    _end_operation();
    if (finished == Operation::SEARCH && _next_search) {
        search_view->set_busy(false);
        _start_next_search(); // cancelled to make way for newer criteria
        return;
    }
    // What was done before the cancel is shown as done: files renamed, moved, trashed,
    // linked or restored stay so, and the lists follow them.
    if (const auto* operation = std::get_if<OperationResult>(&partial))
        _handle_operation_result(finished, *operation, true);
    else if (const auto* deleted = std::get_if<DeleteResult>(&partial))
        _handle_delete_result(*deleted, true);
    else if (const auto* undone = std::get_if<UndoResult>(&partial))
        _handle_undo_result(*undone, true);
    else if (const auto* linked = std::get_if<HardLinkResult>(&partial))
        _handle_link_result(*linked, true);
    else
        _render_progress(QString(), [this] { progress->update_progress(0, QString(), ProgressState::CANCELLED); });
    _reset_view_states();
}

void MainWindow::_reset_view_states()
{
    rename_view->set_busy(false);
    organize_view->set_busy(false);
    duplicates_view->set_busy(false);
    storage_view->set_busy(false);
    search_view->set_busy(false);
}

void MainWindow::_show_open_buttons()
{
    // "Abrir resultado" and "Abrir carpeta" only show when there is something to open.
    if (!_result_path.empty())
        return;
    progress->open_btn->hide();
    progress->open_folder_btn->hide();
}

// ---- Requests from the progress panel and the sidebar --------------------------------

void MainWindow::_cancel_operation()
{
    if (!_operation)
        return;
    _next_search.reset(); // the user wants no search now
    _cancel_requested = true;
    _render_progress(QString(), [this] { progress->set_cancelling(); });
    if (ScanPage* page = _active_scan_page())
        page->live_panel->set_cancelling();
    if (_worker)
        _worker->cancel();
}

void MainWindow::_new_operation()
{
    progress->hide();
    navigate(Section::HOME);
}

void MainWindow::_open_result()
{
    if (!_result_path.empty())
        desktop_opener()(url_from_path(_result_path));
}

void MainWindow::_open_result_folder()
{
    if (_result_path.empty())
        return;
    std::error_code error;
    const bool folder = std::filesystem::is_directory(_result_path, error);
    desktop_opener()(url_from_path(folder ? _result_path : _result_path.parent_path()));
}

/// Says once, at start, that the history cannot be saved (history.json leads to something
/// that is not a regular file): it then lasts only as long as this run.
void MainWindow::_report_unsaved_history()
{
    if (_history->saves_to_disk())
        return;
    progress->show();
    _render_progress(QStringLiteral("Historial"), [this] {
        progress->update_progress(
            0,
            brisolt::tr(QStringLiteral(
                "El historial no se puede guardar: se conserva solo mientras el programa está abierto.")),
            ProgressState::FAILED);
    });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A batch is never cut off in the middle of a file or of a history save: ask the
    // running worker to stop and wait (bounded) for its thread before the window goes.
    if (const std::shared_ptr<BaseWorker> worker = _worker) {
        _cancel_operation();
        hide();
        worker->wait(CLOSE_WAIT_SECONDS);
    }
    QMainWindow::closeEvent(event);
}

} // namespace brisolt
