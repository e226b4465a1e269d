#include "tools/brisolt-scan/scan_output.h"

namespace brisolt::scan {
namespace {

void write_paths(JsonWriter& json, const std::vector<std::filesystem::path>& paths)
{
    json.begin_array();
    for (const auto& path : paths)
        json.value(path);
    json.end_array();
}

void write_map(JsonWriter& json, const SizeMap& map)
{
    json.begin_object();
    for (const auto& [key, value] : map) {
        json.key(key);
        json.value(value);
    }
    json.end_object();
}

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

} // namespace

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

void write_storage(JsonWriter& json, const StorageScanResult& result)
{
    json.begin_object();
    json.key("info");
    write_storage_info(json, result.info);
    json.key("cancelled");
    json.value(result.cancelled);
    json.key("directories_scanned");
    json.value(result.directories_scanned);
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
        json.key(line.error.empty() ? "hash_value" : "error");
        json.value(line.error.empty() ? line.hash_value : line.error);
        json.end_object();
    }
    json.end_array();
    json.end_object();
}

} // namespace brisolt::scan
