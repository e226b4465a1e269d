/*
 * Lays out the JSON documents of the duplicates, storage, search and hash commands as nested calls
 * on a JsonWriter. Each public writer opens and closes one outer object, and the helpers write a
 * single value each, so the caller writes the key first. The order of the calls is the order of
 * the keys in the document, and every begin needs its matching end. Ending the document as a whole
 * with JsonWriter::finish is left to the caller.
 */
#include "tools/brisolt-scan/scan_output.h"

#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace brisolt::scan {
namespace {

// Writes one array, in the order of the list; an empty list gives an empty array rather than no
// value.
void write_paths(JsonWriter& json, const std::vector<std::filesystem::path>& paths)
{
    json.begin_array();
    for (const auto& path : paths)
        json.value(path);
    json.end_array();
}

// Serves maps of sizes and the map of counts alike, so the unit of a value follows from the key
// its caller wrote. Entries come out in the map's own iteration order.
void write_map(JsonWriter& json, const SizeMap& map)
{
    json.begin_object();
    for (const auto& [key, value] : map) {
        json.key(key);
        json.value(value);
    }
    json.end_object();
}

// The count and the wasted bytes are asked of the group at this moment, so they match its files as
// they are after any filtering.
void write_group(JsonWriter& json, const DuplicateGroup& group)
{
    json.begin_object();
    json.key("hash_value");
    json.value(group.hash_value);
    json.key("size_bytes");
    json.value(group.size_bytes);
    json.key("count");
    json.value(group.count());
    json.key("wasted_bytes");
    json.value(group.wasted_bytes());
    json.key("files");
    write_paths(json, group.files);
    json.end_object();
}

// Writes the value of "info". The largest files keep the order in which the scan left them;
// nothing is sorted here.
void write_storage_info(JsonWriter& json, const StorageInfo& info)
{
    json.begin_object();
    json.key("total_files");
    json.value(info.total_files);
    json.key("total_size");
    json.value(info.total_size);
    json.key("by_extension");
    write_map(json, info.by_extension);
    json.key("by_category");
    write_map(json, info.by_category);
    json.key("by_category_count");
    write_map(json, info.by_category_count);
    json.key("largest_files");
    json.begin_array();
    for (const auto& [path, size] : info.largest_files) {
        json.begin_object();
        json.key("path");
        json.value(path);
        json.key("size_bytes");
        json.value(size);
        json.end_object();
    }
    json.end_array();
    json.key("empty_directories");
    write_paths(json, info.empty_directories);
    json.end_object();
}

/// Every folder of `tree` down to `depth` levels, each before its subfolders, those largest first.
void write_folders(JsonWriter& json, const FolderTree& tree, int depth)
{
    json.begin_array();
    if (!tree.empty()) {
        // Folders still to be written, each with its level below the root, which is 0. An explicit
        // stack replaces recursion, so a deeply nested tree does not use up the call stack.
        std::vector<std::pair<FolderIndex, int>> pending{{FolderTree::ROOT, 0}};
        while (!pending.empty()) {
            // Copied out before pop_back, which destroys the element.
            const auto [folder, level] = pending.back();
            pending.pop_back();
            json.begin_object();
            json.key("path");
            json.value(tree.path(folder));
            json.key("size_bytes");
            json.value(tree.size(folder));
            json.key("file_count");
            json.value(tree.file_count(folder));
            json.end_object();
            // With a depth of 1, the root at level 0 adds its subfolders at level 1, and those add
            // nothing more.
            if (level < depth) {
                // Pushed last to first, so that the first child ends up on top: children A, B, C
                // go in as C, B, A, and A comes out next, followed by its own subfolders before B.
                // The test comes before the decrement, so the unsigned index runs from count - 1
                // down to 0, and a count of 0 ends the loop at once.
                for (std::size_t i = tree.child_count(folder); i-- > 0;)
                    pending.emplace_back(tree.child(folder, i), level + 1);
            }
        }
    }
    json.end_array();
}

// These words are values in the document, so changing one changes what its readers must look for.
const char* change_name(SizeChange change)
{
    switch (change) {
    case SizeChange::grew:
        return "grew";
    case SizeChange::shrank:
        return "shrank";
    case SizeChange::appeared:
        return "appeared";
    case SizeChange::went:
        return "went";
    }
    // Reached only by a value outside the cases above. With no default label, a compiler that
    // warns about switches can point out a new enumerator that has no word yet.
    return "";
}

// Here `snapshot` is the earlier state and `tree` the present one: the first gives the time it was
// taken, the second the root for the paths.
void write_comparison(JsonWriter& json, const SnapshotComparison& comparison, const Snapshot& snapshot,
                      const FolderTree& tree)
{
    const fs::path root = tree.path(FolderTree::ROOT);
    json.begin_object();
    json.key("snapshot_taken");
    json.value(snapshot.taken);
    json.key("before_total");
    json.value(comparison.before_total);
    json.key("after_total");
    json.value(comparison.after_total);
    json.key("differences");
    json.begin_array();
    for (const SnapshotDifference& difference : comparison.differences) {
        json.begin_object();
        json.key("path");
        // Relies on the difference's path being relative to the root, because operator/ would drop
        // the root in front of an absolute path.
        json.value(root / difference.path);
        json.key("kind");
        json.value(difference.is_folder ? "folder" : "file");
        json.key("change");
        json.value(change_name(difference.change));
        json.key("before_bytes");
        json.value(difference.before);
        json.key("after_bytes");
        json.value(difference.after);
        json.key("difference_bytes");
        json.value(difference.difference());
        json.end_object();
    }
    json.end_array();
    json.end_object();
}

} // namespace

// A cancelled scan goes through the same calls, so the keys do not change; "cancelled" tells a
// reader that the totals may be incomplete.
void write_duplicates(JsonWriter& json, const DuplicateScanResult& result, const KeepSelection* selection)
{
    json.begin_object();
    json.key("groups");
    json.begin_array();
    for (const auto& group : result.groups)
        write_group(json, group);
    json.end_array();
    json.key("total_files_scanned");
    json.value(result.total_files_scanned);
    json.key("total_size_scanned");
    json.value(result.total_size_scanned);
    json.key("total_duplicates");
    json.value(result.total_duplicates());
    json.key("total_wasted_bytes");
    json.value(result.total_wasted_bytes());
    json.key("cancelled");
    json.value(result.cancelled);
    json.key("unreadable_folders");
    json.value(result.unreadable_folders);
    if (selection) {
        json.key("selected");
        write_paths(json, selection->selected);
    }
    json.end_object();
}

void write_storage(JsonWriter& json, const StorageScanResult& result, const StorageExtras& extras)
{
    json.begin_object();
    json.key("info");
    write_storage_info(json, result.info);
    json.key("cancelled");
    json.value(result.cancelled);
    json.key("directories_scanned");
    json.value(result.directories_scanned);
    // Tests whether a depth was given, not its value: 0 is a valid depth and lists the root.
    if (extras.tree_depth) {
        json.key("folders");
        write_folders(json, result.tree, *extras.tree_depth);
    }
    if (extras.comparison != nullptr) {
        json.key("comparison");
        // `compared_with` is dereferenced without a test, so whoever sets `comparison` must set it
        // as well.
        write_comparison(json, *extras.comparison, *extras.compared_with, result.tree);
    }
    json.key("unreadable_folders");
    json.value(result.unreadable_folders);
    json.end_object();
}

void write_search(JsonWriter& json, const SearchResults& results, bool cancelled)
{
    json.begin_object();
    json.key("results");
    write_paths(json, results.files);
    json.key("count");
    // The cast hands over a signed 64-bit number instead of std::size_t, whose underlying type
    // varies between platforms.
    json.value(static_cast<std::int64_t>(results.files.size()));
    json.key("cancelled");
    json.value(cancelled);
    json.key("unreadable_folders");
    json.value(results.unreadable_folders);
    json.end_object();
}

void write_hashes(JsonWriter& json, const std::vector<HashLine>& lines)
{
    json.begin_object();
    json.key("files");
    json.begin_array();
    for (const auto& line : lines) {
        json.begin_object();
        json.key("path");
        json.value(line.path);
        // A file shows either its digest or its error, and a non-empty error decides. The key and
        // the value below must test the same field, or an error text could appear under
        // "hash_value".
        json.key(line.error.empty() ? "hash_value" : "error");
        json.value(line.error.empty() ? line.hash_value : line.error);
        json.end_object();
    }
    json.end_array();
    json.end_object();
}

} // namespace brisolt::scan
