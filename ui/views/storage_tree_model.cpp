/*
 * Presents a ShownTree to Qt's views as rows without keeping a node for each. An index carries the
 * folder that holds its row, and entry() turns that folder and the row number into the folder or
 * file meant; index_of() goes the other way, from a folder to its place under its parent.
 * parent(), rowCount() and data() are built on these two. A change in the order of entries
 * therefore makes existing indexes point elsewhere, unless they are mapped over as remove_paths
 * does.
 */
#include "ui/views/storage_tree_model.h"

#include <QApplication>
#include <QStyle>

#include "engine/core/text_format.h"
#include "ui/i18n.h"
#include "ui/plain_text.h"
#include "ui/views/page_parts.h"

namespace brisolt {
namespace {

// The internal id of a row is the folder that holds it; the top row has none.
constexpr quintptr TOP = NO_FOLDER;

const char* const HEADERS[StorageTreeModel::COLUMN_COUNT] = {"Nombre", "Tamaño", "Archivos", "Uso relativo"};

} // namespace

StorageTreeModel::StorageTreeModel(QObject* parent) : QAbstractItemModel(parent)
{
}

void StorageTreeModel::set_tree(std::shared_ptr<ShownTree> tree)
{
    beginResetModel();
    _tree = std::move(tree);
    endResetModel();
}

std::size_t StorageTreeModel::remove_paths(const std::vector<std::filesystem::path>& paths)
{
    if (!_tree)
        return 0;
    // Sizes and orders change all the way up: the views lay the rows out again, and the
    // indexes they hold on to follow their folders.
    Q_EMIT layoutAboutToBeChanged();
    // Taken after the signal, because views may add persistent indexes in answer to it. The
    // entries are looked up before the removal, while the old row numbers still hold.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::optional<TreeEntry>> held;
    held.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& index : before)
        held.push_back(entry(index));
    const std::size_t taken = _tree->remove(paths);
    QModelIndexList after;
    for (std::size_t i = 0; i < held.size(); ++i) {
        const std::optional<TreeEntry>& was = held[i];
        // Folders keep their place in the views; a file's row is let go (its row number
        // under its folder may have changed).
        QModelIndex now;
        // index_of gives column 0, so the old column is put back: a folder held in column SIZE
        // that moves from row 4 to row 2 stays in SIZE. The new list must match the old one in
        // length, hence the invalid index for a row let go.
        if (was && was->is_folder() && !_tree->removed(was->folder))
            now = index_of(was->folder).siblingAtColumn(before[static_cast<int>(i)].column());
        after << now;
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
    return taken;
}

std::optional<TreeEntry> StorageTreeModel::entry(const QModelIndex& index) const
{
    if (!_tree || !index.isValid())
        return std::nullopt;
    // The top row has no holding folder to look in, so its id is tested before it is used as a
    // folder number.
    if (index.internalId() == TOP)
        return TreeEntry{FolderTree::ROOT, TreeEntry::NO_FILE};
    const auto& rows = _tree->entries(static_cast<FolderIndex>(index.internalId()));
    if (index.row() < 0 || static_cast<std::size_t>(index.row()) >= rows.size())
        return std::nullopt;
    return rows[static_cast<std::size_t>(index.row())];
}

QModelIndex StorageTreeModel::index_of(FolderIndex folder) const
{
    if (!_tree || folder >= _tree->tree().folder_count() || _tree->removed(folder))
        return {};
    if (folder == FolderTree::ROOT)
        return createIndex(0, 0, TOP);
    // The id is the parent folder, not the folder itself; the row number is what tells the folder
    // from its siblings.
    return createIndex(static_cast<int>(_tree->row_of(folder)), 0, quintptr{_tree->tree().parent(folder)});
}

void StorageTreeModel::retranslate()
{
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, COLUMN_COUNT - 1);
}

QModelIndex StorageTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= COLUMN_COUNT || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, TOP);
    // rowCount has accepted the row, so the parent is a folder's entry and the optional holds a
    // value.
    const std::optional<TreeEntry> holder = entry(parent);
    return createIndex(row, column, quintptr{holder->folder});
}

QModelIndex StorageTreeModel::parent(const QModelIndex& child) const
{
    if (!_tree || !child.isValid() || child.internalId() == TOP)
        return {};
    // The id is the holding folder, whose own row index_of finds, in column 0 where children hang.
    return index_of(static_cast<FolderIndex>(child.internalId()));
}

int StorageTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!_tree || _tree->tree().empty())
        return 0;
    if (!parent.isValid())
        return _tree->removed(FolderTree::ROOT) ? 0 : 1;
    // Children hang under column 0 only, as tree views expect; hasChildren keeps the same rule.
    if (parent.column() != 0)
        return 0;
    const std::optional<TreeEntry> at = entry(parent);
    if (!at || !at->is_folder())
        return 0;
    return static_cast<int>(_tree->entries(at->folder).size());
}

int StorageTreeModel::columnCount(const QModelIndex&) const
{
    return COLUMN_COUNT;
}

bool StorageTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return rowCount(parent) > 0;
    if (parent.column() != 0)
        return false;
    const std::optional<TreeEntry> at = entry(parent);
    // Asks has_entries, where rowCount would fetch the entries themselves, so a view can learn
    // whether a folder opens without listing it.
    return at && at->is_folder() && _tree->has_entries(at->folder);
}

QVariant StorageTreeModel::data(const QModelIndex& index, int role) const
{
    const std::optional<TreeEntry> at = entry(index);
    if (!at)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return _display(*at, index.column());
    case Qt::ToolTipRole:
        return plain_tool_tip(path_text(_tree->path(*at)));
    case Qt::DecorationRole:
        if (index.column() == NAME)
            return QApplication::style()->standardIcon(at->is_folder() ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == SIZE || index.column() == FILES)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    // Answered for whichever column is asked, while _display gives no text for SHARE, which leaves
    // that cell to a delegate that draws the number.
    case SHARE_ROLE:
        return _tree->share_of_parent(*at);
    default:
        return {};
    }
}

QVariant StorageTreeModel::_display(const TreeEntry& entry, int column) const
{
    switch (column) {
    case NAME: {
        QString name = QString::fromStdString(display_text(_tree->name(entry)));
        if (entry.is_folder() && _tree->tree().unreadable(entry.folder))
            name += QStringLiteral(" — ") + brisolt::tr(QStringLiteral("sin acceso"));
        return name;
    }
    case SIZE:
        return size_text(_tree->size(entry));
    case FILES:
        if (!entry.is_folder())
            return {};
        return QString::fromStdString(format_count(_tree->file_count(entry.folder)));
    default:
        return {};
    }
}

QVariant StorageTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= COLUMN_COUNT)
        return {};
    return brisolt::tr(QString::fromUtf8(HEADERS[section]));
}

} // namespace brisolt
