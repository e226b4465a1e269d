#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "engine/storage/folder_tree.h"
#include "engine/storage/storage.h"
#include "ui/views/scan_page.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QVBoxLayout;

namespace brisolt {

class StorageExplorer;
class StorageSnapshots;

/// The Storage page: a folder to measure; three figures (files, total size, folders), a
/// table of usage per file category and the list of the largest files.
///
/// The view never starts work: it emits scanRequested, and the main window calls
/// set_busy, update_scan_progress and show_results back. Results on show stay until new
/// ones replace them. GUI thread only.
class StorageView : public ScanPage
{
    Q_OBJECT

public:
    explicit StorageView(QWidget* parent = nullptr);

    /// Shows a finished analysis, replacing every figure, row and list entry; under the
    /// figures, the folders the analysis could not read, when there were any; below the
    /// results, its folder tree and map when the result holds a tree (hidden otherwise).
    void show_results(const StorageScanResult& result);

    const std::optional<StorageScanResult>& result() const { return _result; }
    /// Takes these files out of the list of largest files on show (platform path
    /// equality), as after they went to the trash; the figures stay those of the analysis.
    void remove_files(const PathList& removed);

    /// Which of the largest files are selected; its indexes are those of the result's
    /// largest_files.
    RowSelection* selection() const { return file_selection(); }
    /// The engine paths of the selected largest files, in list order.
    PathList selected_paths() const { return selected_files(); }

    /// What the sizes of the next analysis count: the bytes the files hold (the default),
    /// or the space the disk has set aside for them.
    SizeKind size_kind() const;

    /// Shows where the space of the analysed folder goes (the tree and the map under the
    /// results); an empty tree hides them.
    void show_tree(std::shared_ptr<const FolderTree> tree);

    /// The value label of a stat card made by _create_stat_card.
    static QLabel* stat_value(const QFrame* card);

    QFrame* results_frame = nullptr;
    QFrame* files_card = nullptr;
    QFrame* size_card = nullptr;
    QFrame* dirs_card = nullptr;
    QLabel* unreadable_label = nullptr; ///< "N carpetas no se pudieron leer"; hidden at 0
    QTableWidget* category_table = nullptr;
    QWidget* large_container = nullptr;
    QVBoxLayout* large_layout = nullptr;
    QPushButton* send_btn = nullptr;       ///< "Enviar a…"; enabled while files are selected
    QComboBox* size_kind_combo = nullptr;  ///< "Tamaño de los archivos" / "Espacio ocupado en disco"
    StorageExplorer* explorer = nullptr;   ///< the folder tree and the map; hidden without a tree
    StorageSnapshots* snapshots = nullptr; ///< kept scans and comparisons; hidden without a tree

Q_SIGNALS:
    /// The user asked for an analysis of this folder.
    void scanRequested(const std::filesystem::path& directory);

private:
    void request_scan() override;
    void blocked_changed() override;
    void _build_size_kind_row();
    void _size_kind_changed();
    QWidget* _build_results();
    void _build_category_table(QWidget* parent);
    QFrame* _create_stat_card(const QString& title, const QString& value);
    void _show_categories(const StorageInfo& info);
    void _show_largest(const StorageInfo& info);

    std::optional<StorageScanResult> _result;
    QScrollArea* _large_area = nullptr; ///< holds large_container
};

} // namespace brisolt
