#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/duplicates/duplicates.h"
#include "engine/duplicates/keep_rules.h"
#include "engine/search/search.h"
#include "engine/storage/snapshot.h"
#include "engine/storage/storage.h"
#include "tools/brisolt-scan/json_writer.h"

namespace brisolt::scan {

/// One line of the hash command: a digest, or the reason there is none.
struct HashLine
{
    std::filesystem::path path;
    std::string hash_value; // empty when `error` is set
    std::string error;
};

/// The JSON documents of the commands: the records' fields under their own names, paths
/// as strings (see json_string for names that are not UTF-8), sizes in bytes. Each scan's
/// document ends with "unreadable_folders": the folders that could not be opened or read.
/// With a selection, the duplicates document ends with "selected": the copies that its keep
/// rule checks.
void write_duplicates(JsonWriter& json, const DuplicateScanResult& result, const KeepSelection* selection = nullptr);
/// What the storage document shows besides the scan (before "unreadable_folders"): with
/// `tree_depth`, "folders", every
/// folder of the tree down to that depth (0: the root only), each before its subfolders and
/// those largest first; with a comparison, "comparison", what changed since the snapshot.
struct StorageExtras
{
    std::optional<int> tree_depth;
    const SnapshotComparison* comparison = nullptr; // not owned
    const Snapshot* compared_with = nullptr;        // the snapshot compared with; not owned
};

void write_storage(JsonWriter& json, const StorageScanResult& result, const StorageExtras& extras = {});
void write_search(JsonWriter& json, const SearchResults& results, bool cancelled);
void write_hashes(JsonWriter& json, const std::vector<HashLine>& lines);

} // namespace brisolt::scan
