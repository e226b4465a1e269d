/*
 * Lays a record of removals over a scanned folder tree that is itself never changed. remove()
 * resolves each path with find() and has _take_out() mark the entry and add its bytes and files to
 * the losses of the folders above it; size() and file_count() then answer with the scan's figure
 * less that loss. entries() builds, sorts and keeps a folder's rows on first request, noting each
 * subfolder's position for row_of(). Those two caches are filled together and dropped together,
 * because any removal can change the order of rows.
 */
#include "ui/views/shown_tree.h"

#include <algorithm>
#include <string>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

/// `text` without separators at its end, except a root's own one.
std::string_view without_trailing_separators(std::string_view text)
{
    // Stopping at one character keeps "/" whole, while "/a/b//" becomes "/a/b". Empty text stays
    // empty, and back() is not reached for it.
    while (text.size() > 1 && text.back() == fs::path::preferred_separator)
        text.remove_suffix(1);
    return text;
}

} // namespace

ShownTree::ShownTree(std::shared_ptr<const FolderTree> tree) : _tree(std::move(tree))
{
}

std::int64_t ShownTree::size(FolderIndex folder) const
{
    // The loss vectors stay empty until the first removal and then hold one slot per folder, so
    // the emptiness test is what makes the index valid.
    return _tree->size(folder) - (_gone_bytes.empty() ? 0 : _gone_bytes[folder]);
}

std::int64_t ShownTree::file_count(FolderIndex folder) const
{
    return _tree->file_count(folder) - (_gone_files.empty() ? 0 : _gone_files[folder]);
}

std::int64_t ShownTree::size(const TreeEntry& entry) const
{
    return entry.is_folder() ? size(entry.folder) : _tree->file(entry.folder, entry.file).size;
}

double ShownTree::share_of_parent(const TreeEntry& entry) const
{
    // The share is taken of what the parent still shows, so it grows as siblings leave: 30 bytes
    // of 120 give 0.25, and once a sibling of 40 is gone, 30 of 80 give 0.375.
    const FolderIndex parent = holder(entry);
    if (parent == NO_FOLDER)
        return 1.0;
    const std::int64_t whole = size(parent);
    return whole > 0 ? static_cast<double>(size(entry)) / static_cast<double>(whole) : 0.0;
}

std::string_view ShownTree::name(const TreeEntry& entry) const
{
    return entry.is_folder() ? _tree->name(entry.folder) : _tree->file(entry.folder, entry.file).name;
}

fs::path ShownTree::path(const TreeEntry& entry) const
{
    return entry.is_folder() ? _tree->path(entry.folder) : _tree->file_path(entry.folder, entry.file);
}

FolderIndex ShownTree::holder(const TreeEntry& entry) const
{
    return entry.is_folder() ? _tree->parent(entry.folder) : entry.folder;
}

bool ShownTree::has_entries(FolderIndex folder) const
{
    return size(folder) > 0 || _tree->child_count(folder) > 0 || _tree->own_file_count(folder) > 0;
}

const std::vector<TreeEntry>& ShownTree::entries(FolderIndex folder) const
{
    if (const auto found = _entries.find(folder); found != _entries.end())
        return found->second;
    // Rows are built apart and moved into the cache only when sorted, so a later call finds either
    // nothing or a finished list.
    std::vector<TreeEntry> rows;
    const std::size_t folders = _tree->child_count(folder);
    const std::size_t files = _tree->own_file_count(folder);
    rows.reserve(folders + files);
    for (std::size_t i = 0; i < folders; ++i) {
        const FolderIndex child = _tree->child(folder, i);
        // Testing the child's own mark is enough here; a folder taken out higher up does not mark
        // the folders below it, which removed() covers by climbing.
        if (_gone_folders.empty() || !_gone_folders[child])
            rows.push_back({child, TreeEntry::NO_FILE});
    }
    // A folder appears in this map only once one of its own files left, and its vector then has a
    // slot for each own file, so position i is in range.
    const auto gone = _gone_own_files.find(folder);
    for (std::size_t i = 0; i < files; ++i) {
        if (gone == _gone_own_files.end() || !gone->second[i])
            rows.push_back({folder, static_cast<std::uint32_t>(i)});
    }
    // Both halves come sorted from the tree; folders shrink as things leave them, so the
    // order is worked out again on the sizes shown.
    std::stable_sort(rows.begin(), rows.end(),
                     [this](const TreeEntry& a, const TreeEntry& b) { return size(a) > size(b); });
    // Positions are noted after the sort, since sorting moves the rows. Files get none: row_of()
    // is asked about folders only.
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows[row].is_folder())
            _rows[rows[row].folder] = row;
    }
    // References into an unordered_map survive later insertions, so listing another folder does
    // not invalidate a list already handed out; clearing the cache in remove() does.
    return _entries.emplace(folder, std::move(rows)).first->second;
}

std::size_t ShownTree::row_of(FolderIndex folder) const
{
    const FolderIndex parent = _tree->parent(folder);
    if (parent == NO_FOLDER)
        return 0;
    // Called for its side effect: it fills _rows for the parent's subfolders unless they are
    // already there. A folder that was taken out has no position and yields 0.
    entries(parent);
    const auto found = _rows.find(folder);
    return found == _rows.end() ? 0 : found->second;
}

bool ShownTree::removed(FolderIndex folder) const
{
    if (_gone_folders.empty())
        return false;
    // Only the folder taken out carries a mark, so its descendants are recognised by climbing to
    // the root.
    for (FolderIndex at = folder; at != NO_FOLDER; at = _tree->parent(at)) {
        if (_gone_folders[at])
            return true;
    }
    return false;
}

std::optional<TreeEntry> ShownTree::_find_in(FolderIndex folder, std::string_view name, bool last) const
{
    const FolderIndex child = _tree->find_child(folder, name);
    if (child != NO_FOLDER)
        return TreeEntry{child, TreeEntry::NO_FILE};
    // A file can only be the last part of a path, so a middle part that matches no subfolder fails
    // at once, without scanning the files. A subfolder is preferred over a file of the same name.
    if (!last)
        return std::nullopt;
    for (std::size_t i = 0; i < _tree->own_file_count(folder); ++i) {
        if (_tree->file(folder, i).name == name)
            return TreeEntry{folder, static_cast<std::uint32_t>(i)};
    }
    return std::nullopt;
}

std::optional<TreeEntry> ShownTree::find(const fs::path& path) const
{
    if (_tree->empty())
        return std::nullopt;
    // The root's name is the whole path scanned, so it serves as the prefix that a path must
    // share. With root "/data", the path "/data/docs/a.txt" leaves "/docs/a.txt"; the loop then
    // looks up "docs" as a middle part and "a.txt" as the last one.
    const std::string_view root = without_trailing_separators(_tree->name(FolderTree::ROOT));
    std::string_view rest = without_trailing_separators(path.native());
    if (rest.substr(0, root.size()) != root)
        return std::nullopt;
    rest.remove_prefix(root.size());
    std::optional<TreeEntry> at = TreeEntry{FolderTree::ROOT, TreeEntry::NO_FILE};
    // The test on the root's own end is for a root of "/": removing it from "/home" leaves "home",
    // which rightly has no separator in front.
    if (!rest.empty() && rest.front() != fs::path::preferred_separator && root.back() != fs::path::preferred_separator)
        return std::nullopt; // "/a/bc" is not below "/a/b"
    while (!rest.empty()) {
        // Separators are dropped one at a time, so a doubled one as in "/a//b" does not produce an
        // empty name.
        if (rest.front() == fs::path::preferred_separator) {
            rest.remove_prefix(1);
            continue;
        }
        // find() gives npos when no separator is left, and min() turns that into the rest's
        // length, which also marks the part as the last.
        const std::size_t end = std::min(rest.find(fs::path::preferred_separator), rest.size());
        if (!at->is_folder())
            return std::nullopt;
        at = _find_in(at->folder, rest.substr(0, end), end == rest.size());
        if (!at)
            return std::nullopt;
        rest.remove_prefix(end);
    }
    // The tree still holds what was taken out, so a match must also be checked against the marks:
    // the folder and those above it, and for a file its own mark too.
    if (at->is_folder() ? removed(at->folder)
                        : removed(at->folder) ||
                              (_gone_own_files.count(at->folder) > 0 && _gone_own_files.at(at->folder)[at->file]))
        return std::nullopt;
    return at;
}

std::size_t ShownTree::remove(const std::vector<fs::path>& paths)
{
    std::size_t taken = 0;
    // Each path is looked up after the earlier ones were taken out, so a repeated path, or one
    // below a folder already gone, is not found and its bytes are not subtracted twice. The caches
    // may be stale during the loop, but neither find() nor _take_out() reads them.
    for (const fs::path& path : paths) {
        if (const std::optional<TreeEntry> entry = find(path)) {
            _take_out(*entry);
            ++taken;
        }
    }
    if (taken > 0) {
        _entries.clear();
        _rows.clear();
    }
    return taken;
}

void ShownTree::_take_out(const TreeEntry& entry)
{
    if (_gone_bytes.empty()) {
        _gone_bytes.assign(_tree->folder_count(), 0);
        _gone_files.assign(_tree->folder_count(), 0);
        _gone_folders.assign(_tree->folder_count(), false);
    }
    // The size still shown is used, not the scanned one. If a file of 10 leaves a folder of 50 and
    // the folder follows, 10 and then 40 are charged to the folders above, 50 in all.
    const std::int64_t bytes = size(entry);
    const std::int64_t files = entry.is_folder() ? file_count(entry.folder) : 1;
    if (entry.is_folder())
        _gone_folders[entry.folder] = true;
    else {
        auto& gone = _gone_own_files[entry.folder];
        // Gives the vector its full length on the folder's first loss; later calls find it at that
        // length and keep the marks.
        gone.resize(_tree->own_file_count(entry.folder), false);
        gone[entry.file] = true;
    }
    // Starts at the holder, so a folder taken out keeps its own totals and only those above it
    // shrink.
    for (FolderIndex at = holder(entry); at != NO_FOLDER; at = _tree->parent(at)) {
        _gone_bytes[at] += bytes;
        _gone_files[at] += files;
    }
}

} // namespace brisolt
