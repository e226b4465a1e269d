#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine_control.h"
#include "engine/core/ordered_map.h"
#include "engine/platform/entry_size.h"
#include "engine/storage/folder_tree.h"

namespace brisolt {

/// Bytes or counts per key, keys in the order in which the scan first met them.
using SizeMap = OrderedMap<std::string, std::int64_t>;

/// One measured file and its size in bytes.
using SizedPath = std::pair<std::filesystem::path, std::int64_t>;

/// The statistics of one storage scan. Plain value; belongs to whoever holds it.
struct StorageInfo
{
    std::int64_t total_files = 0;                         ///< regular files that could be measured, each once
    std::int64_t total_size = 0;                          ///< sum of their sizes, in bytes
    SizeMap by_extension;                                 ///< bytes per lowercased extension ("" = none)
    SizeMap by_category;                                  ///< bytes per category name (categorize_extension)
    SizeMap by_category_count;                            ///< files per category name
    std::vector<SizedPath> largest_files;                 ///< the largest files, largest first (ties: scan order)
    std::vector<std::filesystem::path> empty_directories; ///< folders without any entry, scan order
};

/// The outcome of analyze_directory.
struct StorageScanResult
{
    StorageInfo info;                     ///< the statistics
    bool cancelled = false;               ///< the scan stopped because the cancel flag was set
    std::int64_t directories_scanned = 0; ///< folder entries found below the chosen folder
    std::int64_t unreadable_folders = 0;  ///< folders (the chosen one included) that could not be opened or read
    /// Folders below the chosen one that were gone when the scan came to open them (left
    /// out with their subtrees, like unreadable ones; recursive scans only).
    std::int64_t vanished_folders = 0;
    /// The folder tree, when StorageScanOptions::keep_tree asked for it and the scan was not
    /// cancelled; empty otherwise.
    FolderTree tree;
};

/// How analyze_directory measures, and what it keeps besides the statistics.
struct StorageScanOptions
{
    bool recursive = true; ///< the whole tree, or the folder's own entries only
    int top_n = 20;        ///< how many of the largest files to keep
    /// What every size of the result counts: the bytes the files hold, or the bytes the file
    /// system has set aside for them (disk usage: sparse files take less, small files a
    /// whole block). Either way each file counts once.
    SizeKind sizes = SizeKind::apparent;
    /// Keep the folder tree (StorageScanResult::tree). Without `recursive` it holds the
    /// chosen folder and its own files only.
    bool keep_tree = false;
    /// Threads that read folders ahead of the walk and measure files with it, besides the
    /// calling one; by default as many as the machine's cores make worth it. With none, each
    /// folder is read when the walk gets there.
    std::optional<std::size_t> walk_helpers;
};

/// Measures folder trees. Runs synchronously on the calling thread; the control surface
/// (cancel flag, progress callback, cancel, reset_cancel) is EngineControl's. Keeps no
/// state between calls but its flag and callback. The flag is only tested, never cleared.
class StorageAnalyzer : public EngineControl
{
public:
    /// Counts and measures the files below `directory` (whole tree when `recursive`, else
    /// the folder's own entries), gathers bytes per extension and category, the `top_n`
    /// largest files and the empty folders.
    ///
    /// Reports: while enumerating, (count, 0, "Enumerando archivos… {count:,}") for the
    /// first file and every 100th; then (0, work, "Analizando {files:,} archivos…") where
    /// work = files + folders; while measuring, (n, work, "Analizando {n:,} de {files:,} ·
    /// {name}") for the first, every 25th and the last file; while checking folders,
    /// (files + n, work, "Revisando carpetas {n:,} de {folders:,}") likewise (none for a
    /// folder that cannot be listed); finally (work, work, "Finalizando análisis…").
    ///
    /// Only regular files count (links are measured by their target); special files (pipes,
    /// sockets, devices, and links to them) are left out. Each file counts once, however
    /// many paths lead to it (hard links, links): a link to a file that the walk also meets
    /// by a direct path never counts, and otherwise the first path met counts. Entries that
    /// count for nothing still take their turn in the reports.
    ///
    /// A missing root or one that is not a folder gives an empty result, not cancelled, with
    /// no report. Files that cannot be measured are left out silently; folders that cannot
    /// be opened or read are left out with their subtrees and counted in unreadable_folders. The flag is tested before
    /// each enumerated entry, after the enumeration, before each file measured and each folder checked; when it is seen
    /// set the result comes back marked cancelled with what was gathered so far (largest_files stays empty: it is
    /// filled at the very end). Names are kept as the bytes found. Each file's size is read when the enumeration meets
    /// it; the measuring stage tallies those sizes.
    StorageScanResult analyze_directory(const std::filesystem::path& directory, bool recursive = true, int top_n = 20);

    /// The same scan, with the same reports, as `options` say (the call above is this one
    /// with `recursive` and `top_n`). The files of each folder are
    /// measured together on every core when the tree is kept; the results are the same.
    /// A folder that cannot be opened or read, or is gone, is marked as such on its node.
    StorageScanResult analyze_directory(const std::filesystem::path& directory, const StorageScanOptions& options);

    /// Total bytes of the regular files at every depth below `directory` (links judged and
    /// measured by their target; links to folders not entered), each file counted once
    /// however many paths lead to it. Entries that cannot be
    /// measured are skipped; a missing folder gives 0. When the flag is seen set, returns the
    /// sum so far. Reports nothing.
    std::int64_t get_directory_size(const std::filesystem::path& directory);

    /// Text for a byte count, whatever the locale: below 1024 "{n} B"; below 1 MiB
    /// "{n/1024:.1f} KB"; below 1 GiB "{n/1048576:.1f} MB"; else "{n/1073741824:.2f} GB".
    /// Pure; any thread.
    static std::string format_size(std::int64_t size_bytes);

private:
    struct Survey;

    // The stages of analyze_directory; each returns false when it saw the flag set.
    bool _enumerate(const std::filesystem::path& directory, const StorageScanOptions& options, Survey& survey,
                    StorageScanResult& result) const;
    bool _measure(const Survey& survey, std::int64_t work, StorageInfo& info) const;
    bool _check_folders(const Survey& survey, std::int64_t work, StorageInfo& info) const;
};

/// The same as StorageAnalyzer::format_size, for callers without an analyzer.
std::string format_size(std::int64_t size_bytes);

} // namespace brisolt
