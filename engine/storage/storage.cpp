#include "engine/storage/storage.h"

#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/file_categories.h"
#include "engine/core/letter_case.h"
#include "engine/core/name_list.h"
#include "engine/core/name_parts.h"
#include "engine/core/progress_cadence.h"
#include "engine/core/string_set.h"
#include "engine/core/text_format.h"
#include "engine/platform/directory_listing.h"
#include "engine/platform/entry_size.h"
#include "engine/storage/largest_files.h"
#include "engine/walk/scanning.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

bool is_folder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

/// One file the enumeration met: its size, and the number of its lowercased extension, or
/// NOT_COUNTED when it counts for nothing (it could not be measured, it is a special file,
/// or another path to it counts).
struct FileRecord
{
    std::int64_t size;
    std::uint32_t extension;
};

constexpr std::uint32_t NOT_COUNTED = ~std::uint32_t{0};

/// Which paths count for the files of one walk, so that every file counts once however
/// many paths lead to it. A link to a file that lies in the walked tree never counts: the
/// walk meets that file by a direct path of its own, before or after the link. Any other
/// file counts under the first path met. Only files that another path may lead to (see
/// EntryStat::may_repeat) are remembered, so most files cost no lookup at all.
class CountedFiles
{
public:
    /// For a walk of `root` (whole tree when `recursive`).
    CountedFiles(const fs::path& root, bool recursive) : _recursive(recursive)
    {
        std::error_code error;
        const fs::path real = fs::canonical(root, error);
        if (!error)
            _root_prefix = path_prefix_of(real);
    }

    /// Whether the regular file that `stat` tells of counts under `path`, its next path met.
    template <typename MakePath> bool counts(const EntryStat& stat, MakePath make_path)
    {
        if (!stat.may_repeat())
            return true;
        if (stat.through_link && _in_tree(make_path()))
            return false;
        return _seen.insert(stat.identity).second;
    }

private:
    /// Whether the file `link` leads to lies where the walk meets it by a direct path.
    bool _in_tree(const fs::path& link)
    {
        if (_root_prefix.empty())
            return false;
        const std::string real = _real_target(link);
        if (real.size() <= _root_prefix.size() || real.compare(0, _root_prefix.size(), _root_prefix) != 0)
            return false;
        return _recursive || real.find(fs::path::preferred_separator, _root_prefix.size()) == std::string::npos;
    }

    /// The real path of the file `link` leads to (as fs::canonical gives it), or nothing when
    /// it cannot be resolved. Links lie in a few folders and mostly lead into a few more, so
    /// folders are resolved once each: the link is read once and its target looked at once.
    std::string _real_target(const fs::path& link)
    {
        std::error_code error;
        const fs::path target = fs::read_symlink(link, error);
        if (error)
            return {};
        const fs::path joined = target.is_absolute() ? target : fs::path(_real_folder(link.parent_path())) / target;
        const fs::path last = joined.filename();
        const std::string folder = _real_folder(joined.parent_path());
        if (!folder.empty() && !last.empty() && last != "." && last != "..") {
            fs::path real = fs::path(folder) / last;
            const fs::file_status status = fs::symlink_status(real, error);
            if (!error && !fs::is_symlink(status))
                return std::move(real).native();
            if (error)
                return {};
        }
        // A chain of links, or a target of an unusual form: resolved the long way.
        const fs::path real = fs::canonical(link, error);
        return error ? std::string() : real.native();
    }

    /// The real path of `folder`, resolved once; empty when it cannot be resolved.
    const std::string& _real_folder(const fs::path& folder)
    {
        const auto [known, added] = _real_folders.try_emplace(folder.native());
        if (added) {
            std::error_code error;
            const fs::path real = fs::canonical(folder, error);
            if (!error)
                known->second = real.native();
        }
        return known->second;
    }

    std::string _root_prefix; // the root's real path, as its entries' paths begin; empty when unknown
    bool _recursive;
    std::unordered_set<FileIdentity, FileIdentityHash> _seen;   // files that counted and may repeat
    std::unordered_map<std::string, std::string> _real_folders; // folder as spelt -> its real path
};

/// Bytes and files under one lowercased extension.
struct ExtensionTotal
{
    std::int64_t bytes = 0;
    std::int64_t files = 0;
};

} // namespace

/// What the enumeration gathers for the stages after it. Each file is measured by the
/// walk, on its helper threads, through the folder it holds open: a second pass over the
/// tree, or opening each folder again, costs more. The measuring stage then tallies these
/// records in order, with the reports a pass over the files would make. Only what the
/// later stages show is kept of the names: a few for the reports, and the paths of the
/// files that may be among the largest.
struct StorageAnalyzer::Survey
{
    Survey(const StorageScanOptions& options, const fs::path& root)
        : largest(options.top_n), counted(root, options.recursive), allocated(options.sizes == SizeKind::allocated),
          recursive(options.recursive)
    {
        if (options.keep_tree)
            tree.emplace(root, options.sizes);
    }

    std::uint32_t extension_number(std::string_view name)
    {
        // Spellings are looked up as they stand; each is lowercased only once.
        const std::size_t spelling = spellings.intern(extension_of(name));
        if (spelling == lowered_of_spelling.size())
            lowered_of_spelling.push_back(
                static_cast<std::uint32_t>(extensions.intern(lowercase(spellings[spelling]))));
        return lowered_of_spelling[spelling];
    }

    /// The category index (see FolderFile::category) of lowercased extension `number`.
    std::uint8_t category_number(std::uint32_t number)
    {
        while (category_of_extension.size() <= number) {
            const std::string name = categorize_extension(extensions[category_of_extension.size()]);
            std::size_t row = 0;
            while (row < FILE_CATEGORIES.size() && FILE_CATEGORIES[row].name != name)
                ++row;
            category_of_extension.push_back(static_cast<std::uint8_t>(row));
        }
        return category_of_extension[number];
    }

    /// Takes a file of the walk, which measured every file (WalkOptions::measure_files).
    void add_file(const NamedEntry& entry)
    {
        const std::optional<EntryStat>& stat = *entry.measured;
        if (stat && stat->is_regular && counted.counts(*stat, [&] { return entry.path(); })) {
            const std::int64_t size = allocated ? stat->allocated : stat->size;
            const std::uint32_t extension = extension_number(entry.name);
            files.push_back({size, extension});
            largest.offer(size, [&] { return entry.path(); });
            if (tree)
                tree->add_file(static_cast<FolderIndex>(entry.folder_number), entry.name, size,
                               category_number(extension));
        } else {
            files.push_back({0, NOT_COUNTED});
        }
        names.add(static_cast<std::int64_t>(files.size()), entry.name);
    }

    void add_folder(const NamedEntry& entry)
    {
        folder_paths.add(entry.prefix, entry.name);
        folder_had_entries.push_back(false);
        // In a recursive walk the n-th folder handed out is folder n of the tree; a walk of
        // one folder hands out links and special files with the folders, and enters none.
        if (tree && recursive)
            tree->add_folder(static_cast<FolderIndex>(entry.folder_number), entry.name);
    }

    std::deque<FileRecord> files;                   // in enumeration order; grows without copying what it holds
    StringSet spellings;                            // extensions as the names spell them
    std::vector<std::uint32_t> lowered_of_spelling; // by spelling: its number in `extensions`
    StringSet extensions; // lowercased, numbered in the order in which measured files had them first
    ReportNames names;
    NameList folder_paths;                // the folders handed out, in enumeration order
    std::vector<bool> folder_had_entries; // by folder: whether anything was found inside it
    LargestFiles largest;
    CountedFiles counted;
    bool allocated;                                  // sizes are disk usage
    bool recursive;                                  // the walk enters subfolders
    std::optional<FolderTreeBuilder> tree;           // when the tree is kept
    std::vector<std::uint8_t> category_of_extension; // by lowercased extension: its category index
};

StorageScanResult StorageAnalyzer::analyze_directory(const fs::path& directory, bool recursive, int top_n)
{
    StorageScanOptions options;
    options.recursive = recursive;
    options.top_n = top_n;
    return analyze_directory(directory, options);
}

StorageScanResult StorageAnalyzer::analyze_directory(const fs::path& directory, const StorageScanOptions& options)
{
    StorageScanResult result;
    if (!is_folder(directory))
        return result;

    Survey survey(options, directory);
    if (!_enumerate(directory, options, survey, result)) {
        result.cancelled = true;
        return result;
    }
    const auto files = static_cast<std::int64_t>(survey.files.size());
    const auto folders = static_cast<std::int64_t>(survey.folder_paths.size());
    const std::int64_t work = files + folders;
    result.directories_scanned = folders;
    _report_progress(0, work, "Analizando " + format_count(files) + " archivos…");

    if (!_measure(survey, work, result.info) || !_check_folders(survey, work, result.info)) {
        result.cancelled = true; // what was measured stays in info
        return result;
    }
    result.info.largest_files = survey.largest.take();
    if (survey.tree)
        result.tree = survey.tree->take();
    _report_progress(work, work, "Finalizando análisis…");
    return result;
}

bool StorageAnalyzer::_enumerate(const fs::path& directory, const StorageScanOptions& options, Survey& survey,
                                 StorageScanResult& result) const
{
    WalkOptions walk;
    walk.recursive = options.recursive;
    // Folders are read ahead of the walk, and their files measured, on helper threads.
    walk.measure_files = true;
    walk.read_ahead = true;
    walk.helpers = options.walk_helpers;
    walk.on_unlisted = [&](std::size_t folder, UnlistedReason reason) {
        if (reason == UnlistedReason::gone)
            ++result.vanished_folders;
        if (survey.tree)
            survey.tree->mark_unreadable(static_cast<FolderIndex>(folder));
    };
    bool stopped = false;
    const std::size_t unreadable = for_each_entry(directory, walk, cancel_event(), [&](const NamedEntry& entry) {
        if (_is_cancelled()) {
            stopped = true;
            return false;
        }
        if (entry.folder_number > 0)
            survey.folder_had_entries[entry.folder_number - 1] = true;
        if (!entry.is_file) {
            survey.add_folder(entry);
            return true;
        }
        survey.add_file(entry);
        const auto count = static_cast<std::int64_t>(survey.files.size());
        if (is_enumeration_report(count))
            _report_progress(count, 0, "Enumerando archivos… " + format_count(count));
        return true;
    });
    result.unreadable_folders = static_cast<std::int64_t>(unreadable);
    if (survey.tree && !options.recursive && unreadable > 0)
        survey.tree->mark_unreadable(FolderTree::ROOT);
    if (stopped)
        return false;
    // The enumeration ends silently when the flag is set, so look once more.
    return !_is_cancelled();
}

bool StorageAnalyzer::_measure(const Survey& survey, std::int64_t work, StorageInfo& info) const
{
    const auto files = static_cast<std::int64_t>(survey.files.size());
    const std::string of_files = " de " + format_count(files) + " · ";
    std::vector<ExtensionTotal> totals(survey.extensions.size());
    bool finished = true;
    std::int64_t number = 0;
    for (const FileRecord& file : survey.files) {
        if (_is_cancelled()) {
            finished = false;
            break;
        }
        if (is_item_report(++number, files))
            _report_progress(number, work,
                             "Analizando " + format_count(number) + of_files + display_text(survey.names.of(number)));
        if (file.extension != NOT_COUNTED) {
            totals[file.extension].bytes += file.size;
            totals[file.extension].files += 1;
        }
    }

    // Extensions are numbered in the order measured files had them first, so walking them
    // in number order meets each category first at the extension of the first file that
    // had it: all three maps keep first-met order. After a cancel, extensions that no file
    // measured so far had are left out.
    for (std::size_t i = 0; i < totals.size() && totals[i].files > 0; ++i) {
        const std::string extension(survey.extensions[i]);
        const std::string category = categorize_extension(extension);
        info.total_files += totals[i].files;
        info.total_size += totals[i].bytes;
        info.by_extension[extension] += totals[i].bytes;
        info.by_category[category] += totals[i].bytes;
        info.by_category_count[category] += totals[i].files;
    }
    return finished;
}

bool StorageAnalyzer::_check_folders(const Survey& survey, std::int64_t work, StorageInfo& info) const
{
    const auto files = static_cast<std::int64_t>(survey.files.size());
    const auto folders = static_cast<std::int64_t>(survey.folder_paths.size());
    const std::string of_folders = " de " + format_count(folders);
    for (std::size_t i = 0; i < survey.folder_paths.size(); ++i) {
        if (_is_cancelled())
            return false;
        // A folder the walk found something in is known to be listable and not empty;
        // only the others need a listing of their own.
        if (!survey.folder_had_entries[i]) {
            fs::path folder(survey.folder_paths[i]);
            DirectoryListing listing(folder, true);
            ListedEntry entry;
            const bool has_entry = listing.next(entry);
            if (listing.failed())
                continue; // cannot be listed: no report either
            if (!has_entry)
                info.empty_directories.push_back(std::move(folder));
        }
        const auto number = static_cast<std::int64_t>(i) + 1;
        if (is_item_report(number, folders))
            _report_progress(files + number, work, "Revisando carpetas " + format_count(number) + of_folders);
    }
    return true;
}

std::int64_t StorageAnalyzer::get_directory_size(const fs::path& directory)
{
    std::int64_t total = 0;
    CountedFiles counted(directory, true);
    for (const ScanEntry& entry : iter_entries(directory, true, cancel_event())) {
        if (_is_cancelled())
            break;
        if (!entry.is_file)
            continue; // folders hold no bytes of their own; links to them are not entered
        const auto stat = EntrySizer::measure_path(entry.path);
        if (stat && stat->is_regular && counted.counts(*stat, [&] { return entry.path; }))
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
