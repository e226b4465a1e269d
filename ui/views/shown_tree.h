#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/storage/folder_tree.h"

namespace brisolt {

/// One row under a folder of a ShownTree: a subfolder, or one of the folder's own files.
struct TreeEntry
{
    /// The files' marker of `file` for a subfolder.
    static constexpr std::uint32_t NO_FILE = ~std::uint32_t{0};

    FolderIndex folder = FolderTree::ROOT; ///< the subfolder itself, or the folder that holds the file
    std::uint32_t file = NO_FILE;          ///< the file's position in its folder (FolderTree::file)

    bool is_folder() const { return file == NO_FILE; }
    bool operator==(const TreeEntry& other) const { return folder == other.folder && file == other.file; }
};

/// The folder tree of a storage scan as the Storage page shows it: the scan's FolderTree
/// less what left it since (sent to the trash from the page), so that sizes, counts and
/// orders stay true without a new scan. The tree view's model and the map both read it.
///
/// Rows of a folder (entries) are its subfolders and its own files together, largest
/// first; equal sizes keep folders before files and the tree's order. They are worked out
/// the first time a folder is asked for and kept, so only folders someone looked at cost
/// anything. GUI thread only (the caches are not guarded).
class ShownTree
{
public:
    explicit ShownTree(std::shared_ptr<const FolderTree> tree);

    const FolderTree& tree() const { return *_tree; }
    /// The tree shared with whoever else holds it.
    const std::shared_ptr<const FolderTree>& shared_tree() const { return _tree; }

    /// Bytes below `folder` still there.
    std::int64_t size(FolderIndex folder) const;
    /// Files below `folder` still there.
    std::int64_t file_count(FolderIndex folder) const;
    /// The bytes of an entry: a folder's size, or a file's.
    std::int64_t size(const TreeEntry& entry) const;
    /// The part of its parent's bytes an entry takes (0 to 1); 1 for the root, 0 when the
    /// parent holds none.
    double share_of_parent(const TreeEntry& entry) const;
    /// The name of an entry (bytes as found); the root's is the path scanned.
    std::string_view name(const TreeEntry& entry) const;
    /// The full path of an entry.
    std::filesystem::path path(const TreeEntry& entry) const;
    /// The folder an entry is in: the parent of a folder, the holder of a file.
    FolderIndex holder(const TreeEntry& entry) const;

    /// The rows of `folder`, largest first (see the class). The reference stays valid until
    /// the next remove().
    const std::vector<TreeEntry>& entries(FolderIndex folder) const;
    /// The position of `folder` among the rows of its parent; 0 for the root.
    std::size_t row_of(FolderIndex folder) const;
    /// Whether the folder has rows, without working them out.
    bool has_entries(FolderIndex folder) const;

    /// The entry at `path` (a folder or a file of the tree, by bytes), if it is still shown.
    std::optional<TreeEntry> find(const std::filesystem::path& path) const;
    /// Takes the entries at `paths` out (those that are not shown are passed over): their
    /// bytes and files leave every folder above them. Returns how many were taken out.
    std::size_t remove(const std::vector<std::filesystem::path>& paths);
    /// Whether `folder` or a folder above it was taken out.
    bool removed(FolderIndex folder) const;

private:
    std::optional<TreeEntry> _find_in(FolderIndex folder, std::string_view name, bool last) const;
    void _take_out(const TreeEntry& entry);

    std::shared_ptr<const FolderTree> _tree;
    // What left each folder since the scan; empty until something left.
    std::vector<std::int64_t> _gone_bytes;
    std::vector<std::int64_t> _gone_files;
    std::vector<bool> _gone_folders;                                    ///< folders taken out themselves
    std::unordered_map<FolderIndex, std::vector<bool>> _gone_own_files; ///< own files taken out, by position
    // Rows worked out so far, and each listed folder's position among its parent's rows.
    mutable std::unordered_map<FolderIndex, std::vector<TreeEntry>> _entries;
    mutable std::unordered_map<FolderIndex, std::size_t> _rows;
};

} // namespace brisolt
