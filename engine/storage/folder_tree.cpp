/*
 * Builds a folder tree with its sizes in flat arrays and answers questions about the finished
 * tree. Folders, files and child links refer to each other by index, and one shared string holds
 * the names. The builder takes a folder after its parent and the files of one folder in a single
 * run. take() then sorts the files, adds sizes and file counts up to the root, lays out the child
 * lists and hands the tree over. Sizes read from a folder therefore cover its whole subtree.
 */
#include "engine/storage/folder_tree.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "engine/core/file_categories.h"
#include "engine/walk/scanning.h"

namespace fs = std::filesystem;

namespace brisolt {

// The view points into _names, so it must not outlive the tree or be kept across a move of it.
std::string_view FolderTree::name(FolderIndex folder) const
{
    const Folder& node = _folders[folder];
    return std::string_view(_names).substr(node.name_at, node.name_length);
}

// Counts the steps up to the root, whose own depth is 0.
std::size_t FolderTree::depth(FolderIndex folder) const
{
    std::size_t steps = 0;
    for (FolderIndex at = parent(folder); at != NO_FOLDER; at = parent(at))
        ++steps;
    return steps;
}

// The root counts as 1.0; under a parent of size 0 the share is 0.0, which avoids dividing by
// zero. A folder of 30 bytes in a parent of 120 gives 0.25.
double FolderTree::share_of_parent(FolderIndex folder) const
{
    const FolderIndex holder = parent(folder);
    if (holder == NO_FOLDER)
        return 1.0;
    const std::int64_t whole = size(holder);
    return whole > 0 ? static_cast<double>(size(folder)) / static_cast<double>(whole) : 0.0;
}

FolderFile FolderTree::file(FolderIndex folder, std::size_t position) const
{
    const Folder& node = _folders[folder];
    const File& entry = _files[node.first_file + position];
    return {std::string_view(_names).substr(node.file_names_at + entry.name_at, entry.name_length), entry.size,
            entry.category};
}

// Subtracts the children's totals from the folder's total: 100 bytes with children of 60 and 30
// leaves 10 for its own files.
std::int64_t FolderTree::own_files_size(FolderIndex folder) const
{
    std::int64_t bytes = size(folder);
    for (std::size_t i = 0; i < child_count(folder); ++i)
        bytes -= size(child(folder, i));
    return bytes;
}

fs::path FolderTree::path(FolderIndex folder) const
{
    std::vector<FolderIndex> chain;
    // Collected from the folder upwards, so the names are joined in reverse; the root is left out
    // because its name is already a whole path.
    for (FolderIndex at = folder; at != ROOT; at = parent(at))
        chain.push_back(at);
    std::string text = path_prefix_of(fs::path(std::string(name(ROOT))));
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        text.append(name(*at));
        if (at + 1 != chain.rend())
            text.push_back(fs::path::preferred_separator);
    }
    if (chain.empty())
        return fs::path(std::string(name(ROOT)));
    return fs::path(std::move(text));
}

fs::path FolderTree::file_path(FolderIndex folder, std::size_t position) const
{
    const std::string prefix = path_prefix_of(path(folder));
    return path_from_prefix(prefix, file(folder, position).name);
}

// Looks at the children one by one, since they are ordered by size and not by name. Names must be
// equal byte for byte.
FolderIndex FolderTree::find_child(FolderIndex folder, std::string_view wanted) const
{
    for (std::size_t i = 0; i < child_count(folder); ++i) {
        const FolderIndex candidate = child(folder, i);
        if (name(candidate) == wanted)
            return candidate;
    }
    return NO_FOLDER;
}

std::string_view FolderTree::category_name(std::uint8_t category)
{
    return category < FILE_CATEGORIES.size() ? FILE_CATEGORIES[category].name : OTHER_CATEGORY;
}

FolderTreeBuilder::FolderTreeBuilder(const fs::path& root, SizeKind kind)
{
    _tree._size_kind = kind;
    FolderTree::Folder node;
    node.name_length = static_cast<std::uint32_t>(root.native().size());
    _tree._names = root.native();
    _tree._folders.push_back(node);
}

FolderIndex FolderTreeBuilder::add_folder(FolderIndex parent, std::string_view name)
{
    // NO_FOLDER means "none", so no folder may receive it as its index.
    if (_tree._folders.size() >= NO_FOLDER)
        throw std::length_error("too many folders for one tree");
    FolderTree::Folder node;
    node.parent = parent;
    node.name_at = _tree._names.size();
    node.name_length = static_cast<std::uint32_t>(name.size());
    _tree._names.append(name);
    _tree._folders.push_back(node);
    return static_cast<FolderIndex>(_tree._folders.size() - 1);
}

void FolderTreeBuilder::add_file(FolderIndex folder, std::string_view name, std::int64_t size, std::uint8_t category)
{
    FolderTree::Folder& node = _tree._folders[folder];
    // A folder's files must lie side by side in _files, because file() finds them as first_file
    // plus position. Returning to a folder after filling another one would break that run, hence
    // the throw.
    if (folder != _filling) {
        if (node.own_file_count > 0)
            throw std::logic_error("the files of a folder were not added together");
        _filling = folder;
        node.first_file = _tree._files.size();
        node.file_names_at = _tree._names.size();
    }
    // Offsets count from the folder's first file name, which lets them fit in 32 bits: after a
    // first name of 5 bytes, the second starts at 5.
    const std::uint64_t at = _tree._names.size() - node.file_names_at;
    if (name.size() > std::numeric_limits<std::uint16_t>::max() || at > std::numeric_limits<std::uint32_t>::max())
        throw std::logic_error("file name too long for a folder tree");
    _tree._files.push_back({size, static_cast<std::uint32_t>(at), static_cast<std::uint16_t>(name.size()), category});
    _tree._names.append(name);
    ++node.own_file_count;
    node.size += size;
    node.file_count += 1;
}

void FolderTreeBuilder::mark_unreadable(FolderIndex folder)
{
    _tree._folders[folder].unreadable = true;
}

FolderTree FolderTreeBuilder::take()
{
    FolderTree& tree = _tree;
    auto& folders = tree._folders;
    const std::string_view names = tree._names;

    // Own files, largest first; equal sizes by name.
    for (const FolderTree::Folder& node : folders) {
        const auto begin = tree._files.begin() + static_cast<std::ptrdiff_t>(node.first_file);
        const auto file_name = [&](const FolderTree::File& file) {
            return names.substr(node.file_names_at + file.name_at, file.name_length);
        };
        std::sort(begin, begin + node.own_file_count, [&](const FolderTree::File& a, const FolderTree::File& b) {
            return a.size != b.size ? a.size > b.size : file_name(a) < file_name(b);
        });
    }

    // Totals: every folder comes after its parent, so going backwards adds each folder's
    // total to its parent once that total is whole.
    for (std::size_t i = folders.size(); i-- > 1;) {
        FolderTree::Folder& parent = folders[folders[i].parent];
        parent.size += folders[i].size;
        parent.file_count += folders[i].file_count;
        parent.child_count += 1;
    }

    // Children, gathered per parent, then largest first; equal sizes by name.
    std::uint32_t next = 0;
    // Turns the child counts into start positions: counts 2, 0, 1, 0 give first_child 0, 2, 2, 3.
    // The counts go back to zero because the next loop uses them as fill cursors, which restores
    // them.
    for (FolderTree::Folder& node : folders) {
        node.first_child = next;
        next += node.child_count;
        node.child_count = 0;
    }
    tree._children.assign(next, NO_FOLDER);
    for (std::size_t i = 1; i < folders.size(); ++i) {
        FolderTree::Folder& parent = folders[folders[i].parent];
        tree._children[parent.first_child + parent.child_count++] = static_cast<FolderIndex>(i);
    }
    // Needs the finished totals, as the order compares whole subtrees.
    for (const FolderTree::Folder& node : folders) {
        const auto begin = tree._children.begin() + node.first_child;
        std::sort(begin, begin + node.child_count, [&](FolderIndex a, FolderIndex b) {
            return folders[a].size != folders[b].size ? folders[a].size > folders[b].size : tree.name(a) < tree.name(b);
        });
    }

    // `names` and `tree` refer to _tree, so neither may be read as the finished tree after this
    // move.
    FolderTree done = std::move(_tree);
    _tree = FolderTree();
    _tree._size_kind = done._size_kind;
    // Otherwise a folder with the same index in the next tree would pass for the one being filled,
    // and its first_file would not be set.
    _filling = NO_FOLDER;
    return done;
}

} // namespace brisolt
