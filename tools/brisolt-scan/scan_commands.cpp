/*
 * Runs one parsed command line against the engines and turns the outcome into a JSON document and
 * an exit status. run_command answers the version request first, then checks the folders the
 * request names, and then hands over to one runner per command. The duplicates, storage and search
 * runners give their engine the cancel flag and the progress callback before the scan starts, and
 * pass the result to the matching writer of scan_output. Documents go to `out` while progress and
 * error lines go to `err`, so `out` can be parsed as it stands. Usage errors return before a
 * writer is called, whereas a cancelled run still writes its document.
 */
#include "tools/brisolt-scan/scan_commands.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>

#include "brisolt/version.h"
#include "engine/duplicates/digest_cache.h"
#include "engine/duplicates/duplicates.h"
#include "engine/duplicates/keep_rules.h"
#include "engine/duplicates/scan_exclusions.h"
#include "engine/files/file_hash.h"
#include "engine/search/search.h"
#include "engine/storage/snapshot.h"
#include "engine/storage/storage.h"
#include "tools/brisolt-scan/json_writer.h"
#include "tools/brisolt-scan/scan_output.h"

namespace fs = std::filesystem;

namespace brisolt::scan {
namespace {

/// Progress as lines on standard error: "[current/total] message", or "[current] message"
/// while the total is not known.
ProgressCallback progress_printer(const ScanRequest& request, std::ostream& err)
{
    if (!request.progress)
        return {};
    // The stream is captured by reference, so the callback must not outlive `err`. The runners
    // keep it in an engine that is a local of their own.
    return [&err](std::int64_t current, std::int64_t total, const std::string& message) {
        err << '[' << current;
        // A total of 0 or less counts as unknown: (3, 10, "x") prints "[3/10] x" and (3, 0, "")
        // prints "[3]".
        if (total > 0)
            err << '/' << total;
        err << ']';
        if (!message.empty())
            err << ' ' << message;
        err << '\n';
    };
}

// Last step of the scan runners. The document is ended before the status is chosen, so a cancelled
// scan leaves finished JSON too.
int finish(JsonWriter& json, bool cancelled)
{
    json.finish();
    return cancelled ? EXIT_CANCELLED : EXIT_OK;
}

/// The keep rule and folders of the command line, folders resolved. Without --keep or
/// --keep-in the rule is unused: only the reference folders count.
KeepRequest keep_request(const ScanRequest& request)
{
    KeepRequest keep;
    keep.rule = request.keep_rule.value_or(KeepRule::NEWEST);
    keep.keep_folder = request.keep_folder;
    keep.reference_folders = request.reference_folders;
    return resolve_request(std::move(keep));
}

/// The scan the command line asks for: --exclude patterns with a '/' name folders, the
/// others file names; digests are kept in the user's cache unless --no-cache.
DuplicateScanOptions duplicate_options(const ScanRequest& request)
{
    DuplicateScanOptions options;
    options.roots = request.directories;
    options.recursive = request.recursive;
    options.min_size = request.min_size;
    if (request.use_cache)
        options.cache_file = default_digest_cache_file();
    for (const std::string& pattern : request.exclusions)
        add_exclusion(options, pattern);
    return options;
}

// Scans, then narrows the result in a fixed order: reference groups first, the selection of copies
// after that. The facts are read once, after the scan, and serve both steps.
int run_duplicates(const ScanRequest& request, JsonWriter& json, std::ostream& err, const CancelFlagPtr& flag)
{
    DuplicateDetector detector;
    detector.set_cancel_event(flag);
    detector.set_progress_callback(progress_printer(request, err));
    DuplicateScanResult result = detector.scan(duplicate_options(request));
    // With neither a keep rule nor reference folders there is nothing to filter or select, so the
    // facts about the copies are not read.
    if (!request.keep_rule && request.reference_folders.empty()) {
        write_duplicates(json, result);
        return finish(json, result.cancelled);
    }
    const KeepRequest keep = keep_request(request);
    const CopyFactsMap facts = read_copy_facts(result);
    // Must come before select_copies, which works on the groups as this call leaves them.
    drop_reference_groups(result, keep, facts);
    KeepSelection selection;
    if (request.keep_rule)
        selection = select_copies(result, keep, facts);
    // The pointer depends on the rule, not on what was selected: a rule that selects nothing still
    // yields "selected" with an empty array, while reference folders alone leave the key out.
    write_duplicates(json, result, request.keep_rule ? &selection : nullptr);
    return finish(json, result.cancelled);
}

// Compares the scan with an earlier snapshot, writes a new one, or both. A comparison that fails
// returns before the new snapshot is written and before any document; a snapshot that cannot be
// written only changes the exit status.
int run_storage(const ScanRequest& request, JsonWriter& json, std::ostream& err, const CancelFlagPtr& flag)
{
    // The kept scan to compare with is read first: a file that cannot be used stops the
    // command before the scan.
    std::optional<Snapshot> earlier;
    if (!request.compare_file.empty()) {
        SnapshotRead read = read_snapshot(request.compare_file);
        if (!read.snapshot) {
            err << "brisolt-scan: " << json_string(request.compare_file.native()) << ": " << read.error << '\n';
            return EXIT_USAGE;
        }
        if (!snapshot_is_of(*read.snapshot, request.directory)) {
            err << "brisolt-scan: " << json_string(request.compare_file.native()) << " is a snapshot of "
                << json_string(read.snapshot->root.native()) << ", not of this folder\n";
            return EXIT_USAGE;
        }
        // Allocated and apparent sizes of the same file can differ, so a comparison across kinds
        // would report changes that did not happen. On a mismatch the snapshot has the opposite
        // kind of the request, which is why the message can be chosen from the request alone.
        if (read.snapshot->tree.size_kind() != (request.disk_usage ? SizeKind::allocated : SizeKind::apparent)) {
            err << "brisolt-scan: " << json_string(request.compare_file.native())
                << (request.disk_usage ? " counts apparent sizes: compare without --disk-usage\n"
                                       : " counts disk usage: compare with --disk-usage\n");
            return EXIT_USAGE;
        }
        // From here on, a set `earlier` means that a comparison was asked for and that the
        // snapshot passed the checks above.
        earlier = std::move(read.snapshot);
    }

    StorageAnalyzer analyzer;
    analyzer.set_cancel_event(flag);
    analyzer.set_progress_callback(progress_printer(request, err));
    StorageScanOptions options;
    options.top_n = request.top_n;
    options.sizes = request.disk_usage ? SizeKind::allocated : SizeKind::apparent;
    // The folder tree has three users: the folder list, the comparison and the new snapshot. A new
    // use of result.tree must be added to this condition.
    options.keep_tree = request.tree_depth || earlier || !request.snapshot_file.empty();
    const StorageScanResult result = analyzer.analyze_directory(request.directory, options);

    std::optional<SnapshotComparison> comparison;
    // A cancelled scan may cover only part of the folder, and whatever it did not reach would look
    // as if it had gone.
    if (earlier && !result.cancelled) {
        comparison = compare_with_snapshot(*earlier, result.tree);
        if (!comparison->error.empty()) {
            err << "brisolt-scan: " << json_string(request.compare_file.native()) << ": " << comparison->error << '\n';
            return EXIT_USAGE;
        }
    }
    bool kept = true;
    // A partial tree is not kept either: a later comparison with it would show the folders it
    // lacks as new.
    if (!request.snapshot_file.empty() && !result.cancelled) {
        // The snapshot is stamped in whole seconds since the clock's epoch. The cast drops the
        // fraction, so 12.9 s becomes 12.
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        const std::string error = write_snapshot(request.snapshot_file, result.tree,
                                                 std::chrono::duration_cast<std::chrono::seconds>(now).count());
        if (!error.empty()) {
            err << "brisolt-scan: " << error << '\n';
            // The scan itself is still good, so the failure is only remembered and the document
            // goes out as usual.
            kept = false;
        }
    }
    StorageExtras extras;
    extras.tree_depth = request.tree_depth;
    // Both pointers refer to locals that outlive the write_storage call. After a cancelled scan
    // `compared_with` can be set while `comparison` is null, so the writer goes by `comparison`.
    extras.comparison = comparison ? &*comparison : nullptr;
    extras.compared_with = earlier ? &*earlier : nullptr;
    write_storage(json, result, extras);
    const int status = finish(json, result.cancelled);
    // Only EXIT_OK is replaced: 0 with a failed write becomes 2. A cancelled scan skips the write,
    // so `kept` is still true there and 130 stays 130.
    return status == EXIT_OK && !kept ? EXIT_SOME_FAILED : status;
}

int run_search(const ScanRequest& request, JsonWriter& json, std::ostream& err, const CancelFlagPtr& flag)
{
    SearchEngine engine;
    engine.set_cancel_event(flag);
    engine.set_progress_callback(progress_printer(request, err));
    SearchCriteria criteria;
    criteria.directory = request.directory;
    criteria.name_pattern = request.name_pattern;
    criteria.extension = request.extension;
    criteria.min_size_kb = request.min_kb;
    criteria.max_size_mb = request.max_mb;
    criteria.name_is_regex = request.name_is_regex;
    criteria.ignore_case = request.ignore_case;
    criteria.modified_after = request.newer;
    criteria.modified_before = request.older;
    criteria.skip_hidden = request.skip_hidden;
    criteria.excluded_folders = request.excluded_folders;
    const auto results = engine.search(criteria);
    // A cancelled search returns nothing; only the flag tells it apart from no match.
    const bool cancelled = flag->is_set();
    write_search(json, results, cancelled);
    return finish(json, cancelled);
}

// Hashes the files one by one in the order given. A file that cannot be read gets a line with its
// error and the loop goes on; a cancel ends the loop and keeps the lines finished so far.
int run_hash(const ScanRequest& request, JsonWriter& json, const CancelFlagPtr& flag)
{
    std::vector<HashLine> lines;
    bool failed = false;
    for (const auto& file : request.files) {
        HashLine line{file, {}, {}};
        try {
            line.hash_value = compute_file_hash(file, "sha256", HASH_CHUNK_SIZE, flag.get());
        } catch (const HashInterrupted&) {
            // The file being read gets no line at all: with files a, b and c and a cancel during
            // b, the document lists a alone.
            break;
        } catch (const fs::filesystem_error& error) {
            // The message of the error code alone, since what() may also hold the path, which the
            // line already carries.
            line.error = error.code().message();
            failed = true;
        }
        lines.push_back(std::move(line));
    }
    write_hashes(json, lines);
    json.finish();
    // Tested before `failed`, so a run that was cancelled after a file had failed returns 130, not
    // 2.
    if (flag->is_set())
        return EXIT_CANCELLED;
    return failed ? EXIT_SOME_FAILED : EXIT_OK;
}

} // namespace

int run_command(const ScanRequest& request, std::ostream& out, std::ostream& err, const CancelFlagPtr& cancel_event)
{
    if (request.command == Command::VERSION) {
        out << "brisolt-scan " << VERSION << '\n';
        return EXIT_OK;
    }
    // HASH takes files, and the ones it cannot read are reported one by one in its document, so
    // there is no folder to check for it.
    if (request.command != Command::HASH && request.command != Command::HELP) {
        // Gathers the folders to check. DUPLICATES with roots a and b, a keep folder k and a
        // reference folder r checks a, b, k, r in that order, and the first one that is not a
        // folder is the one reported.
        std::vector<fs::path> folders{request.directory};
        if (request.command == Command::DUPLICATES)
            folders = request.directories;
        // An absent rule compares unequal to IN_FOLDER, so the keep folder is checked only when
        // the rule uses it.
        if (request.keep_rule == KeepRule::IN_FOLDER)
            folders.push_back(request.keep_folder);
        folders.insert(folders.end(), request.reference_folders.begin(), request.reference_folders.end());
        for (const auto& folder : folders) {
            std::error_code ec;
            // The overload with an error_code returns false for a path that is missing or cannot
            // be examined instead of throwing, so both end as a usage error.
            if (!fs::is_directory(folder, ec)) {
                err << "brisolt-scan: " << json_string(folder.native()) << " is not a folder\n";
                return EXIT_USAGE;
            }
        }
    }
    JsonWriter json(out);
    switch (request.command) {
    case Command::DUPLICATES:
        return run_duplicates(request, json, err, cancel_event);
    case Command::STORAGE:
        return run_storage(request, json, err, cancel_event);
    case Command::SEARCH:
        return run_search(request, json, err, cancel_event);
    case Command::HASH:
        return run_hash(request, json, cancel_event);
    case Command::HELP:
    case Command::VERSION:
        // HELP goes on to the usage text below; VERSION has already returned above.
        break;
    }
    out << USAGE;
    return EXIT_OK;
}

} // namespace brisolt::scan
