#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <QList>

#include "engine/core/operation_model.h"
#include "engine/duplicates/duplicate_checks.h"
#include "engine/duplicates/duplicates.h"
#include "engine/duplicates/keep_rules.h"
#include "ui/path_list.h"
#include "ui/views/scan_page.h"

class QCheckBox;
class QLineEdit;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPoint;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QVBoxLayout;

namespace brisolt {

class DuplicateGroupWidget;
class FolderListRow;
class ElidingLabel;
class LazyList;

/// The Duplicates page: a folder, a recursive switch and a minimum size; the groups of
/// identical files of the last scan with a check box per file; a delete button and a button
/// that replaces the checked copies by links of the file kept.
///
/// The view never starts work: it emits scanRequested, deleteRequested and linkRequested, and the main
/// window calls set_busy, update_scan_progress, show_results and remove_files back. The
/// busy state covers a deletion too; results on show stay on show and usable meanwhile.
/// Rows keep the engine's path of each file, and deletion requests carry those paths,
/// never a box's text, so a name that is not UTF-8 is trashed as itself.
///
/// Around the groups: an order for them, selection rules (keep the newest, the oldest, the
/// shortest or longest path, the copy in a chosen folder; uncheck all; invert), a count of
/// what is checked, an export of the groups as CSV or JSON, and reference folders whose
/// files are never checked, never requested for deletion and never handed on; a group made
/// only of reference files is not shown. GUI thread only.
class DuplicatesView : public ScanPage
{
    Q_OBJECT

public:
    explicit DuplicatesView(QWidget* parent = nullptr);

    /// Shows a finished scan, replacing what was on show; every copy but the first of each
    /// group starts checked. Under the summary, the folders the scan could not read, when
    /// there were any.
    void show_results(const DuplicateScanResult& result);
    /// Takes removed files out of the groups on show (platform path equality); groups left
    /// with one file go. Nothing happens before the first result.
    void remove_files(const PathList& removed);
    /// Takes out of the groups on show the files that no longer exist, as after a deletion
    /// that was cancelled or failed part-way and reported no list. Leaves the page alone
    /// when every file is still there.
    void remove_missing_files();

    const std::optional<DuplicateScanResult>& result() const { return _result; }
    /// The group widgets built so far, in group order. Groups are built a batch at a time,
    /// as the user scrolls towards the end; check states of groups not built yet are kept
    /// all the same and count for a deletion.
    const QList<DuplicateGroupWidget*>& group_widgets() const { return _group_widgets; }
    /// Builds the widgets of every group on show.
    void show_all_groups();
    /// The engine paths of the checked files, in the order on show; never a reference file.
    PathList checked_paths() const;

    /// The minimum file size of the next scan, in bytes: the spin box's value in the unit
    /// chosen beside it.
    std::int64_t min_size_bytes() const;

    /// Lists the groups in `order`, keeping every file's check.
    void set_group_order(GroupOrder order);
    /// The result's group indices in the order on show.
    const std::vector<std::size_t>& shown_order() const { return _order; }

    /// Checks, in every group on show, every copy but the one `rule` keeps (never a
    /// reference file), reading the files' times and locations now. For IN_FOLDER,
    /// `keep_folder` is the folder whose copy stays; groups without a copy there are left
    /// unchecked and counted in `notice_label`.
    ///
    /// The times and locations are read on a pool thread: meanwhile the groups and the
    /// buttons that act on checks wait, and rule_pending() is true. A result shown in the
    /// meantime (a new scan, a removal) makes the rule's outcome be dropped unused.
    void apply_rule(KeepRule rule, const std::filesystem::path& keep_folder = {});
    /// Whether a rule's reading of the files is still under way.
    bool rule_pending() const { return _rule_pending; }
    /// Unchecks every file.
    void uncheck_all();
    /// Flips every file's check; a group never ends with every copy checked.
    void invert_checks();

    /// The reference folders (their files are never checked nor sent away).
    const PathList& reference_folders() const;
    /// Replaces the reference folders, remembers them and applies them to the groups on
    /// show, whose checks start again from the defaults.
    void set_reference_folders(const PathList& folders);

    /// What the next scan looks at: the chosen folder and the further folders, the
    /// recursive switch, the minimum size in bytes, the exclusions (a pattern with a '/'
    /// names folders, the others file names) and the user's digest cache.
    DuplicateScanOptions scan_options() const;

    /// Writes the groups on show to `file` as JSON when its name ends with ".json", as CSV
    /// otherwise, replacing the file at once or not at all; says where it wrote or what
    /// failed in `notice_label`. Returns whether it was written.
    bool export_groups(const std::filesystem::path& file);

    QCheckBox* recursive_check = nullptr;
    QSpinBox* min_size_spin = nullptr;
    QComboBox* min_size_unit = nullptr;        ///< bytes (the default), KB or MB for min_size_spin
    FolderListRow* more_folders_row = nullptr; ///< folders scanned with the chosen one
    QLineEdit* exclude_input = nullptr;        ///< patterns left out of the scan, "; " between them
    FolderListRow* reference_row = nullptr;    ///< the reference folders
    QComboBox* order_combo = nullptr;          ///< the order of the groups; the scan's by default
    QFrame* results_frame = nullptr;
    QLabel* summary_label = nullptr;
    QLabel* unreadable_label = nullptr; ///< "N carpetas no se pudieron leer"; hidden at 0
    QLabel* notice_label = nullptr;     ///< the outcome of the last rule or export; hidden before
    QWidget* groups_container = nullptr;
    QVBoxLayout* groups_layout = nullptr;
    QPushButton* delete_btn = nullptr;
    QPushButton* send_btn = nullptr;   ///< "Enviar a…"; enabled while files are checked
    QPushButton* link_btn = nullptr;   ///< "Reemplazar por enlaces"; enabled while files are checked
    QPushButton* select_btn = nullptr; ///< "Seleccionar": the menu of selection rules
    QPushButton* export_btn = nullptr; ///< "Exportar…"
    QLabel* checked_label = nullptr;   ///< "N archivos · size" of the checked files

Q_SIGNALS:
    /// The user asked for a scan of this folder.
    void scanRequested(const std::filesystem::path& directory);
    /// The user asked to remove these files (engine paths, in group order); never empty,
    /// and never every file of a group.
    void deleteRequested(const brisolt::PathList& files);
    /// The user asked to replace copies by hard links: (checked copy, the first unchecked
    /// file of its group), in group order; never empty, and never every file of a group.
    void linkRequested(const brisolt::PathPairs& pairs);

private:
    void request_scan() override;
    void blocked_changed() override;
    void _update_delete_button();
    void _show_menu(std::size_t group, std::size_t file, const QPoint& global_pos);
    void _menu_from_keyboard();
    /// Sends the checked files; to the trash as the delete button does.
    void _send_checked(HandOff target);
    void _build_criteria();
    void _build_folder_rows();
    void _build_unit_combo(QHBoxLayout* options, QLabel* min_size_label);
    QHBoxLayout* _build_order_row();
    QHBoxLayout* _build_actions();
    QMenu* _build_select_menu();
    QWidget* _build_results();
    void _show_groups();
    void _show_checks();
    void _show_notice(const QString& source, const QStringList& args);
    void _choose_keep_folder();
    void _finish_rule(const KeepSelection& selection);
    void _set_rule_pending(bool pending);
    void _choose_export_file();
    QWidget* _add_group_widget(std::size_t index, std::int64_t largest, QWidget* list);
    void _show_summary();
    void _delete_selected();
    void _link_selected();
    void _keep_files(const std::function<bool(const std::filesystem::path&)>& keep, bool always_reshow);

    std::optional<DuplicateScanResult> _scanned;   ///< the result as given, before reference groups went
    std::optional<DuplicateScanResult> _result;    ///< the groups on show
    QList<DuplicateGroupWidget*> _group_widgets;   ///< owned through groups_container, in the order on show
    std::vector<DuplicateGroupWidget*> _widget_of; ///< per group of _result: its widget once built, else null
    FileMarks _checked;                            ///< per group, per file: the box is checked
    FileMarks _references;                         ///< per group, per file: it lies in a reference folder
    std::vector<std::size_t> _order;               ///< indices of _result's groups in the order on show
    std::int64_t _largest = 0;                     ///< the greatest size_bytes on show, for the size bars
    std::uint64_t _shown_count = 0;                ///< results shown so far: a rule applies to the one it read
    bool _rule_pending = false;                    ///< a rule is reading the files
    QScrollArea* _groups_area = nullptr;           ///< holds groups_container
    LazyList* _groups = nullptr;                   ///< builds the group widgets (child QObject)
};

} // namespace brisolt
