#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <QList>

#include "engine/core/operation_model.h"
#include "engine/duplicates/duplicates.h"
#include "ui/path_list.h"
#include "ui/views/scan_page.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPoint;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QVBoxLayout;

namespace brisolt {

class DuplicateGroupWidget;
class LazyList;

/// The Duplicates page: a folder, a recursive switch and a minimum size; the groups of
/// identical files of the last scan with a check box per file; a delete button and a button
/// that replaces the checked copies by links of the file kept.
///
/// The view never starts work: it emits scanRequested, deleteRequested and linkRequested, and the main
/// window calls set_busy, update_scan_progress, show_results and remove_files back. The
/// busy state covers a deletion too; results on show stay on show and usable meanwhile.
/// Rows keep the engine's path of each file, and deletion requests carry those paths,
/// never a box's text, so a name that is not UTF-8 is trashed as itself. GUI thread only.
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
    /// The engine paths of the checked files, in group order.
    PathList checked_paths() const;

    QCheckBox* recursive_check = nullptr;
    QSpinBox* min_size_spin = nullptr;
    QFrame* results_frame = nullptr;
    QLabel* summary_label = nullptr;
    QLabel* unreadable_label = nullptr; ///< "N carpetas no se pudieron leer"; hidden at 0
    QWidget* groups_container = nullptr;
    QVBoxLayout* groups_layout = nullptr;
    QPushButton* delete_btn = nullptr;
    QPushButton* send_btn = nullptr; ///< "Enviar a…"; enabled while files are checked
    QPushButton* link_btn = nullptr; ///< "Reemplazar por enlaces"; enabled while files are checked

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
    QWidget* _build_results();
    QWidget* _add_group_widget(std::size_t index, std::int64_t largest, QWidget* list);
    void _show_summary();
    void _delete_selected();
    void _link_selected();
    void _keep_files(const std::function<bool(const std::filesystem::path&)>& keep, bool always_reshow);

    std::optional<DuplicateScanResult> _result;
    QList<DuplicateGroupWidget*> _group_widgets; ///< owned through groups_container
    std::vector<std::vector<bool>> _checked;     ///< per group, per file: the box is checked
    QScrollArea* _groups_area = nullptr;         ///< holds groups_container
    LazyList* _groups = nullptr;                 ///< builds the group widgets (child QObject)
};

} // namespace brisolt
