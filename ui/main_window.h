#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "engine/core/operation_model.h"
#include "engine/history/history.h"
#include "engine/search/search.h"
#include "engine/workers/worker_data.h"
#include "ui/outcome_text.h"
#include "ui/path_list.h"
#include "ui/section.h"
#include "ui/widgets/file_context_menu.h"

class QCloseEvent;
class QComboBox;
class QLabel;
class QMessageBox;
class QPushButton;
class QShortcut;
class QStackedWidget;
class QVBoxLayout;

namespace brisolt {

class BaseWorker;
class DuplicatesView;
class HistoryPanel;
class HomeView;
class OrganizeView;
class OutcomeDetailsDialog;
class ProgressPanel;
class RenameView;
class ScanPage;
class SearchView;
class SignalBridge;
class StorageView;
struct DeleteResult;
struct HardLinkResult;
enum class ProgressState;

/// The process's history store: history.json in the per-user application-data folder,
/// loaded at once (main_window_operations.cpp).
std::shared_ptr<HistoryManager> open_history();

/// The operations the window runs, one at a time. Each has its Spanish name and
/// preparing text for the progress panel, and the section whose page it keeps busy
/// (main_window_operations.cpp).
enum class Operation
{
    RENAME,
    ORGANIZE,
    DUPLICATE_SCAN,
    TRASH, ///< sends the chosen duplicates to the recycle bin
    STORAGE_SCAN,
    SEARCH,
    UNDO,     ///< moves the files of the newest history entry back
    HARDLINK, ///< replaces the chosen duplicates by hard links of the file kept
};

/// The application's one window: sidebar with the six section buttons, undo, History and About;
/// top bar with the page title and the language selector; the stacked section pages; the
/// progress panel under them, hidden until an operation shows it.
/// It owns everything that lives for the whole run. Built and used on the GUI thread.
///
/// One operation runs at a time, undo included. While it runs every starting action of
/// every section (start and apply buttons, delete, undo, choosing files that would replace
/// a list in use) is disabled and the Undo shortcut does nothing; a request that still
/// arrives is refused with a notice that names the reason, never dropped in silence. Each
/// ending says what was done, what failed (naming the files, with "Ver detalles" for the
/// whole list) and what was skipped or left by a cancel; the Rename and Organize lists then
/// follow the files that were renamed, moved or restored.
///
/// Split by concern: main_window.cpp (construction, navigation, language, About),
/// main_window_layout.cpp (sidebar, top bar, pages), main_window_operations.cpp (the one
/// running operation and its ending), main_window_links.cpp (duplicates replaced by
/// links), main_window_undo.cpp (undo), main_window_history.cpp (the History panel).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    /// Shows `section`: page, translated page title, and only its button checked (even
    /// while the buttons are disabled). A value that names no section is ignored.
    void navigate(Section section);

    /// Shows Rename with `files` (regular files) as its list, as a choice on Home does;
    /// an empty list changes nothing.
    void open_files(const PathList& files);

    /// Sends files chosen in a list of the window on: to Rename or Organize, which then
    /// shows them as its list (a folder gives the files directly inside it, as a drop
    /// does), or to the trash through the usual confirmation. Files that no longer exist
    /// are named (in a notice, or among the deletion's failures) and the others go on.
    /// While an operation runs, says so and does nothing; an empty list does nothing.
    /// `from`: the scan page whose results the files were chosen in, where a deletion
    /// shows its progress; null for another list.
    void hand_off(const PathList& files, HandOff target, ScanPage* from = nullptr);

    /// Opens a new About dialog modally; returns when it is closed.
    void show_about();

    /// Shows the History panel (not modal), opening it when it is not open, with the
    /// history as it is now; the sidebar's "Historial" button and Ctrl+H do this.
    void show_history();
    /// The History panel while it is open; null otherwise.
    HistoryPanel* history_panel() const;

    /// The button of `section`, or null for a value that names no section.
    QPushButton* nav_button(Section section) const;

    /// The page of `section`, or null for a value that names no section.
    QWidget* view(Section section) const;

    /// The page of `section` when it is a scan page (Duplicates, Storage, Search), else null.
    ScanPage* scan_page(Section section) const;

    /// The section whose page the page area shows (Home when none matches).
    Section current_section() const;

    // Widgets, owned by the window.
    std::vector<std::pair<Section, QPushButton*>> nav; // section buttons, SECTIONS order
    QPushButton* undo_button = nullptr;
    QPushButton* history_button = nullptr;
    QPushButton* about_button = nullptr;
    QLabel* title = nullptr;
    QComboBox* language = nullptr;
    QStackedWidget* stack = nullptr;
    std::vector<std::pair<Section, QWidget*>> views; // section pages, SECTIONS order
    ProgressPanel* progress = nullptr;

    // ---- Section pages: one member per section, created in _create_views() ----------
    // (main_window_layout.cpp).
    HomeView* home_view = nullptr;
    RenameView* rename_view = nullptr;
    OrganizeView* organize_view = nullptr;
    DuplicatesView* duplicates_view = nullptr;
    StorageView* storage_view = nullptr;
    SearchView* search_view = nullptr;

    /// Whether an operation runs (from its start to the handling of its final report).
    bool operation_active() const { return _operation.has_value(); }

    /// The list of failures opened by "Ver detalles" while it is open; null otherwise.
    OutcomeDetailsDialog* details_dialog() const;
    /// The notice that a request was refused because another operation runs, while it is
    /// open; null otherwise.
    QMessageBox* busy_notice() const;
    /// The notice naming the files of a hand-off that no longer exist, while it is open;
    /// null otherwise.
    QMessageBox* missing_notice() const;

protected:
    /// Cancels a running operation and waits (bounded) for its worker before closing.
    void closeEvent(QCloseEvent* event) override;

private:
    // main_window.cpp
    void _change_language();
    void _refresh_undo_button();
    QString _language_code() const;

    // main_window_layout.cpp
    void _build_ui();
    QWidget* _build_sidebar();
    QWidget* _build_content();
    QWidget* _build_top_bar();
    void _add_brand_row(QVBoxLayout* layout);
    void _add_section_buttons(QVBoxLayout* layout);
    void _create_views();
    void _create_shortcuts();
    void _fill_language_selector();
    void _style_combo_arrows();

    // ---- Operation coordination: main_window_operations.cpp -------------------------
    /// Creates the signal bridge and connects the views' requests and the bridge.
    void _connect_signals();
    void _report_unsaved_history();
    void _cancel_operation();
    void _open_result();
    void _open_result_folder();
    void _new_operation();

    void _start_rename(const PathList& files, const RenameOperation& operation);
    void _start_organize(const PathList& files, const MoveOperation& operation);
    void _start_duplicate_scan(const std::filesystem::path& directory);
    /// Asks first, then sends `files` to the recycle bin; where there is none, asks
    /// whether to delete them permanently instead (No is the default) and does only then.
    void _delete_files(const PathList& files, ScanPage* from);
    void _start_storage_scan(const std::filesystem::path& directory);
    void _start_search(const SearchCriteria& criteria);
    /// Starts the search asked for while the last one ran, if any; true when it did.
    bool _start_next_search();
    /// Starts `operation` when none runs; otherwise says that another one runs and
    /// returns false.
    bool _begin_operation(Operation operation);
    void _say_operation_running();
    void _say_files_missing(const PathList& missing);
    /// Takes files that went to the trash out of every list that shows them.
    void _forget_files(const PathList& removed);
    void _set_starting_actions_blocked(bool blocked);
    /// Shows the progress panel for an operation: `operation` and `status` are Spanish sources.
    void _show_progress(const QString& operation, const QString& status);
    /// Shows the progress panel's texts through `status`, which builds them in the saved
    /// language and runs again after a change of language; a non-null `operation` (a
    /// Spanish source) becomes the panel's operation name.
    void _render_progress(const QString& operation, std::function<void()> status);
    void _show_progress_texts();
    /// The scan page the running operation keeps busy; null when none runs or when it
    /// runs in Rename or Organize.
    ScanPage* _active_scan_page() const;
    /// The button that chooses files or a folder on the page on show (Ctrl+O presses it).
    QPushButton* _choose_button() const;
    void _run_worker(std::shared_ptr<BaseWorker> worker);
    void _end_operation();
    void _on_progress(qint64 current, qint64 total, const QString& message);
    void _on_completed(const WorkerData& result);
    void _handle_operation_result(Operation finished, const OperationResult& result, bool cancelled);
    void _handle_delete_result(const DeleteResult& result, bool cancelled);
    std::filesystem::path _result_folder(const OperationResult& result) const;
    void _on_error(const QString& message);
    void _on_cancelled(const WorkerData& partial);
    void _reset_view_states();
    void _show_open_buttons();
    /// Shows an ended batch: its counts, the first failures by name, and "Ver detalles"
    /// when there are failures.
    void _show_outcome(const Outcome& outcome, ProgressState state);
    void _show_details();
    /// Makes the Rename and Organize lists follow files that moved (before, after).
    void _relocate_lists(const PathPairs& moves);

    // ---- Duplicates replaced by links: main_window_links.cpp -------------------------
    /// Asks first (how many copies, the space freed, and that they all become one file),
    /// then replaces each copy of `pairs` (copy, kept) by a hard link of its kept file,
    /// with the Duplicates page's live panel, as an operation.
    void _replace_with_links(const PathPairs& pairs);
    bool _confirm_links(const PathPairs& pairs);
    /// Shows an ended run and takes the copies replaced out of the groups on show.
    void _handle_link_result(const HardLinkResult& result, bool cancelled);

    // ---- Undo: main_window_undo.cpp --------------------------------------------------
    /// The Undo button and shortcut: asks, then runs the undo of the newest entry as an
    /// operation. Does nothing while an operation runs.
    void _request_undo();
    /// Asks (in a box over `parent`), then undoes `entry` as an operation.
    void _undo_entry(const HistoryEntry& entry, QWidget* parent);
    bool _confirm_undo(const HistoryEntry& entry, QWidget* parent);
    void _handle_undo_result(const UndoResult& result, bool cancelled);

    // ---- History panel: main_window_history.cpp ---------------------------------------
    /// Reads the history again when no operation runs (the copy the panel shows while one
    /// does) and brings an open panel up to date.
    void _refresh_history();
    /// The panel's "Deshacer seleccionada": undoes the chosen entry unless a later entry
    /// touched its files, which the panel then names.
    void _undo_chosen_entry();

    /// The only history store of the process, shared with the rename, organize and undo
    /// workers. The window reads it only while no operation runs, so it never waits for a
    /// worker that holds it (an undo holds it for as long as it moves files).
    std::shared_ptr<HistoryManager> _history = open_history();
    /// The running worker; its thread holds its own reference, so dropping this one at
    /// the end of an operation never cuts the thread off.
    std::shared_ptr<BaseWorker> _worker;
    SignalBridge* _signal_bridge = nullptr; ///< owned by the window (Qt parent)
    std::optional<Operation> _operation;    ///< the running operation; empty while none runs
    bool _cancel_requested = false;         ///< the user asked to cancel the running operation
    /// Criteria that arrived while a search ran: it is being cancelled to make way for them.
    std::optional<SearchCriteria> _next_search;
    /// What "Abrir resultado" / "Abrir carpeta" open (an engine path); empty: nothing.
    std::filesystem::path _result_path;
    /// The destination of the running organize run; empty for other operations.
    std::filesystem::path _result_destination;
    /// The failures of the last ended batch, for "Ver detalles".
    std::vector<Failure> _failures;
    QString _progress_operation;             ///< Spanish source of the progress panel's operation name
    std::function<void()> _progress_status;  ///< shows the panel's status in the saved language
    QShortcut* _undo_shortcut = nullptr;     ///< Ctrl+Z (owned by the window)
    QPointer<OutcomeDetailsDialog> _details; ///< deletes itself when closed
    QPointer<QMessageBox> _busy_notice;      ///< deletes itself when closed
    QPointer<HistoryPanel> _history_panel;   ///< deletes itself when closed
    /// The history as last read while no operation ran, newest first.
    std::vector<HistoryEntry> _history_seen;
    QPointer<QMessageBox> _missing_notice; ///< deletes itself when closed
    /// The scan page a running or last deletion was asked from, which shows its progress;
    /// null when the files came from another list.
    ScanPage* _trash_page = nullptr;
};

} // namespace brisolt
