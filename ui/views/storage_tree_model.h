#pragma once

#include <memory>
#include <optional>

#include <QAbstractItemModel>

#include "ui/views/shown_tree.h"

namespace brisolt {

/// The folder tree of a storage scan as an item model: one top row, the folder scanned;
/// under each folder its subfolders and files, largest first (ShownTree::entries). Rows
/// are worked out when a view asks for them, so a tree of a million files costs only what
/// is expanded. Read-only. GUI thread only.
///
/// Columns: name (plain text, stray bytes marked; the full path as tool tip), size, files
/// (folders only) and share of the parent (a number from 0 to 1 under SHARE_ROLE, drawn as
/// a bar by ShareBarDelegate).
class StorageTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column
    {
        NAME,
        SIZE,
        FILES,
        SHARE,
        COLUMN_COUNT,
    };
    /// The share of the parent, as a double from 0 to 1 (column SHARE).
    static constexpr int SHARE_ROLE = Qt::UserRole + 1;

    explicit StorageTreeModel(QObject* parent = nullptr);

    /// Shows `tree` (none: an empty model), replacing what was on show.
    void set_tree(std::shared_ptr<ShownTree> tree);
    const std::shared_ptr<ShownTree>& tree() const { return _tree; }

    /// Takes the entries at `paths` out of the tree on show, as after they went to the
    /// trash; the rows follow. Returns how many were taken out.
    std::size_t remove_paths(const std::vector<std::filesystem::path>& paths);

    /// The entry of a row; none for an invalid index or without a tree.
    std::optional<TreeEntry> entry(const QModelIndex& index) const;
    /// The row (column 0) of a folder of the tree; invalid when it is not shown.
    QModelIndex index_of(FolderIndex folder) const;

    /// Header texts again in the language chosen last.
    void retranslate();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVariant _display(const TreeEntry& entry, int column) const;

    std::shared_ptr<ShownTree> _tree;
};

} // namespace brisolt
