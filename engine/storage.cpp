#include "engine/storage.h"

#include <algorithm>
#include <optional>

#include "engine/directory_listing.h"
#include "engine/entry_size.h"
#include "engine/enumerated_tree.h"
#include "engine/file_categories.h"
#include "engine/name_parts.h"
#include "engine/progress_cadence.h"
#include "engine/scanning.h"
#include "engine/text_format.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

bool is_folder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

/// Bytes and files under one lowercased extension.
struct ExtensionTotal
{
    std::int64_t bytes = 0;
    std::int64_t files = 0;
};

/// A measured file: its index in the enumeration and its size.
struct MeasuredFile
{
    std::size_t file;
    std::int64_t size;
};

} // namespace

/// What the measuring phase gathers. Files are tallied per extension only; the categories
/// are derived at the end, which keeps one map lookup per file.
struct StorageAnalyzer::Tally
{
    OrderedMap<std::string, ExtensionTotal> extensions; // in the order first met
    std::vector<MeasuredFile> measured;                 // in enumeration order
};

StorageScanResult StorageAnalyzer::analyze_directory(const fs::path& directory, bool recursive, int top_n)
{
    StorageScanResult result;
    if (!is_folder(directory))
        return result;

    EnumeratedTree tree(directory);
    std::vector<std::optional<EntryStat>> stats;
    if (!_enumerate(directory, recursive, tree, stats)) {
        result.cancelled = true;
        return result;
    }
    const auto files = static_cast<std::int64_t>(tree.file_count());
    const auto folders = static_cast<std::int64_t>(tree.folder_count());
    const std::int64_t work = files + folders;
    result.directories_scanned = folders;
    _report_progress(0, work, "Analizando " + format_count(files) + " archivos…");

    Tally tally;
    const bool measured = _measure(tree, stats, work, tally);
    _add_totals(tally, result.info); // also after a cancel: what was measured stays in info
    if (!measured || !_check_folders(tree, work, result.info)) {
        result.cancelled = true;
        return result;
    }
    _keep_largest(tree, tally, top_n, result.info);
    _report_progress(work, work, "Finalizando análisis…");
    return result;
}

bool StorageAnalyzer::_enumerate(const fs::path& directory, bool recursive, EnumeratedTree& tree,
                                 std::vector<std::optional<EntryStat>>& stats) const
{
    std::int64_t count = 0;
    bool stopped = false;
    for_each_entry(directory, recursive, cancel_event(), [&](const NamedEntry& entry) {
        if (_is_cancelled()) {
            stopped = true;
            return false;
        }
        tree.add(*entry.folder, entry.name, entry.is_file);
        if (!entry.is_file)
            return true;
        // Each file is measured as soon as it is met, through the folder the walk holds
        // open: a second pass over the tree, or opening each folder again, costs more. The
        // measuring stage then tallies and reports these figures in order.
        stats.push_back(entry.listing != nullptr ? entry.listing->measure(entry.name.data())
                                                 : EntrySizer::measure_path(*entry.folder / entry.name));
        if (is_enumeration_report(++count))
            _report_progress(count, 0, "Enumerando archivos… " + format_count(count));
        return true;
    });
    if (stopped)
        return false;
    // The enumeration ends silently when the flag is set, so look once more.
    return !_is_cancelled();
}

bool StorageAnalyzer::_measure(const EnumeratedTree& tree, const std::vector<std::optional<EntryStat>>& stats,
                               std::int64_t work, Tally& tally) const
{
    const auto files = static_cast<std::int64_t>(tree.file_count());
    const std::string of_files = " de " + format_count(files) + " · ";
    tally.measured.reserve(tree.file_count());
    for (std::size_t i = 0; i < tree.file_count(); ++i) {
        if (_is_cancelled())
            return false;
        const auto number = static_cast<std::int64_t>(i) + 1;
        const EnumeratedTree::StringView name = tree.file_name(i);
        if (is_item_report(number, files))
            _report_progress(number, work, "Analizando " + format_count(number) + of_files + display_text(name));
        if (const auto& stat = stats[i]) {
            ExtensionTotal& total = tally.extensions[ascii_lower(extension_of(name))];
            total.bytes += stat->size;
            total.files += 1;
            tally.measured.push_back({i, stat->size});
        }
    }
    return true;
}

bool StorageAnalyzer::_check_folders(const EnumeratedTree& tree, std::int64_t work, StorageInfo& info) const
{
    const auto files = static_cast<std::int64_t>(tree.file_count());
    const auto folders = static_cast<std::int64_t>(tree.folder_count());
    const std::string of_folders = " de " + format_count(folders);
    for (std::size_t i = 0; i < tree.folder_count(); ++i) {
        if (_is_cancelled())
            return false;
        // A folder the walk found something in is known to be listable and not empty;
        // only the others need a listing of their own.
        if (!tree.folder_had_entries(i)) {
            DirectoryListing listing(tree.folder(i), true);
            ListedEntry entry;
            const bool has_entry = listing.next(entry);
            if (listing.failed())
                continue; // cannot be listed: no report either
            if (!has_entry)
                info.empty_directories.push_back(tree.folder(i));
        }
        const auto number = static_cast<std::int64_t>(i) + 1;
        if (is_item_report(number, folders))
            _report_progress(files + number, work, "Revisando carpetas " + format_count(number) + of_folders);
    }
    return true;
}

void StorageAnalyzer::_add_totals(const Tally& tally, StorageInfo& info)
{
    // Walking the extensions in the order first met meets each category first at the
    // extension of the first file that had it, so the category maps keep first-met order.
    for (const auto& [extension, total] : tally.extensions) {
        const std::string category = categorize_extension(extension);
        info.total_files += total.files;
        info.total_size += total.bytes;
        info.by_extension[extension] += total.bytes;
        info.by_category[category] += total.bytes;
        info.by_category_count[category] += total.files;
    }
}

void StorageAnalyzer::_keep_largest(const EnumeratedTree& tree, Tally& tally, int top_n, StorageInfo& info)
{
    std::vector<MeasuredFile>& measured = tally.measured;
    const std::size_t keep = std::min(measured.size(), static_cast<std::size_t>(std::max(top_n, 0)));
    // Largest first; equal sizes keep enumeration order, as a stable sort would.
    std::partial_sort(measured.begin(), measured.begin() + static_cast<std::ptrdiff_t>(keep), measured.end(),
                      [](const MeasuredFile& a, const MeasuredFile& b) {
                          return a.size != b.size ? a.size > b.size : a.file < b.file;
                      });
    info.largest_files.reserve(keep);
    for (std::size_t i = 0; i < keep; ++i)
        info.largest_files.emplace_back(tree.file_path(measured[i].file), measured[i].size);
}

std::int64_t StorageAnalyzer::get_directory_size(const fs::path& directory)
{
    std::int64_t total = 0;
    for (const ScanEntry& entry : iter_entries(directory, true, cancel_event())) {
        if (_is_cancelled())
            break;
        if (!entry.is_file)
            continue; // folders hold no bytes of their own; links to them are not entered
        const auto stat = EntrySizer::measure_path(entry.path);
        if (stat && stat->is_regular)
            total += stat->size;
    }
    return total;
}

std::string StorageAnalyzer::format_size(std::int64_t size_bytes)
{
    constexpr std::int64_t KIB = 1024, MIB = KIB * 1024, GIB = MIB * 1024;
    const auto value = static_cast<double>(size_bytes);
    if (size_bytes < KIB)
        return std::to_string(size_bytes) + " B";
    if (size_bytes < MIB)
        return format_fixed(value / KIB, 1) + " KB";
    if (size_bytes < GIB)
        return format_fixed(value / MIB, 1) + " MB";
    return format_fixed(value / GIB, 2) + " GB";
}

std::string format_size(std::int64_t size_bytes)
{
    return StorageAnalyzer::format_size(size_bytes);
}

} // namespace brisolt
