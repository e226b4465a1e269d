#pragma once

#include <memory>

#include <QFrame>

#include "engine/storage/folder_tree.h"
#include "ui/path_list.h"
#include "ui/views/shown_tree.h"
#include "ui/widgets/file_context_menu.h"

class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTreeView;
class QGridLayout;

namespace brisolt {

class StorageTreeModel;
class TreemapWidget;

/// The card of the Storage page that shows where the space of the scanned folder goes:
/// breadcrumbs of the folder on show, the folder tree (sizes, file counts, share of the
/// parent) beside a map of the same folder, and the map's legend. The tree and the map
/// move together: choosing a folder in one shows it in the other. Each entry offers the
/// one file context menu (open, open its folder, copy the path, send on), whose sending
/// actions go out through handOffRequested. GUI thread only.
class StorageExplorer : public QFrame
{
    Q_OBJECT

public:
    explicit StorageExplorer(QWidget* parent = nullptr);

    /// Shows the tree of a finished scan from its root; an empty tree hides the card.
    void show_tree(std::shared_ptr<const FolderTree> tree);
    /// Takes these paths out of the tree on show (after they went to the trash): sizes,
    /// counts and orders follow; the folder on show stays unless it left.
    void remove_paths(const PathList& removed);
    /// Shows `folder` in the tree, the map and the breadcrumbs.
    void go_to(FolderIndex folder);
    /// The folder on show.
    FolderIndex folder() const;
    /// Whether the sending actions of the menus are disabled (an operation runs).
    void set_blocked(bool blocked) { _blocked = blocked; }
    const std::shared_ptr<ShownTree>& shown() const { return _shown; }

    /// Shows the actions of `entry` at `global_pos` (the tree's and the map's menus).
    void show_entry_menu(const TreeEntry& entry, const QPoint& global_pos);

    QTreeView* tree_view = nullptr;
    StorageTreeModel* model = nullptr; ///< child QObject
    TreemapWidget* map = nullptr;
    QSplitter* splitter = nullptr;
    QPushButton* up_btn = nullptr;  ///< "Subir": the folder above the one on show
    QWidget* breadcrumbs = nullptr; ///< one button per folder from the root down

Q_SIGNALS:
    /// The user asked to send these files or folders to another section or the trash.
    void handOffRequested(const brisolt::PathList& files, brisolt::HandOff target);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* _build_tree();
    QWidget* _build_map_side();
    void _fill_legend();
    void _show_breadcrumbs();
    void _tree_row_chosen(const QModelIndex& index);

    std::shared_ptr<ShownTree> _shown;
    FolderIndex _folder = FolderTree::ROOT;
    bool _blocked = false;
    bool _moving = false; ///< go_to is moving both views: their own signals are not answered
    QScrollArea* _crumb_area = nullptr;
    QHBoxLayout* _crumb_layout = nullptr; ///< owned by breadcrumbs
    QGridLayout* _legend = nullptr;       ///< owned by its widget
};

} // namespace brisolt
