#include "engine/duplicates/duplicates.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string_view>
#include <utility>

#include "engine/core/letter_case.h"
#include "engine/core/name_parts.h"
#include "engine/core/progress_cadence.h"
#include "engine/core/text_format.h"
#include "engine/core/two_threads.h"
#include "engine/duplicates/cached_reading.h"
#include "engine/duplicates/digest_cache.h"
#include "engine/duplicates/duplicate_candidates.h"
#include "engine/duplicates/duplicate_hashing.h"
#include "engine/duplicates/scan_exclusions.h"
#include "engine/files/file_hash.h"
#include "engine/platform/directory_listing.h"
#include "engine/platform/entry_size.h"
#include "engine/platform/file_identity.h"
#include "engine/walk/scanning.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

bool extension_wanted(std::string_view name, const std::set<std::string>& extensions)
{
    return extensions.empty() || extensions.count(lowercase(extension_of(name))) > 0;
}

bool is_folder(const fs::path& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

/// A regular file (links followed) becomes a kept file, its path in `paths`.
std::optional<KeptFile> kept_file(const fs::path& path, const std::optional<IdentifiedFile>& found, PathStore& paths)
{
    if (!found || !found->is_regular)
        return std::nullopt;
    const PathRef ref = paths.add_path(path.native());
    return KeptFile{ref.name, ref.folder, found->through_link, found->size, found->identity, 0, 0};
}

/// The candidates in candidate order with where their paths lie and their sizes.
std::vector<HashCandidate> hash_list(const std::vector<KeptFile>& kept, const CandidateSet& candidates)
{
    std::vector<HashCandidate> list;
    list.reserve(candidates.files.size());
    for (std::size_t index : candidates.files) {
        const KeptFile& file = kept[index];
        list.push_back({file.name, file.folder, file.through_link, file.size});
    }
    return list;
}

/// One group per digest that two or more candidates share, in order of each digest's first
/// candidate. Each group lists its files reached directly first, then those reached through
/// links, each in candidate order: the first file of a group is the copy a user keeps by
/// default, and a link kept while every real copy goes would keep nothing. Files of one
/// digest have one size, so each size bucket (`bucket_ends` as in CandidateSet) is grouped
/// on its own: many small sorts instead of one over every candidate.
///
/// The groups are first worked out as where their files lie; the list and the digests are
/// then let go, before the paths are made: a path object costs hundreds of bytes, and a
/// scan of a million files may find a hundred thousand copies.
std::vector<DuplicateGroup> build_groups(std::vector<HashCandidate> list, const PathStore& paths,
                                         const std::vector<std::size_t>& bucket_ends,
                                         std::vector<std::optional<Sha256Digest>> digests)
{
    // Candidates with a digest, sorted by it within their bucket (candidate order among
    // equals): runs of two or more are the groups. Sorting indices costs far less memory
    // than a table of digests.
    std::vector<std::uint32_t> order;
    std::vector<std::pair<std::size_t, std::size_t>> runs; // [begin, end) in `order`
    std::size_t begin = 0;
    for (const std::size_t end : bucket_ends) {
        const std::size_t first = order.size();
        for (std::size_t i = begin; i < end; ++i) {
            if (digests[i])
                order.push_back(static_cast<std::uint32_t>(i));
        }
        begin = end;
        const auto by_digest = [&](std::uint32_t a, std::uint32_t b) { return *digests[a] < *digests[b]; };
        const auto bucket = order.begin() + static_cast<std::ptrdiff_t>(first);
        // Most buckets hold a few files: sorted by insertion (stable too), with no buffer.
        if (order.size() - first <= 16) {
            for (auto next = bucket; next != order.end(); ++next)
                std::rotate(std::upper_bound(bucket, next, *next, by_digest), next, next + 1);
        } else {
            std::stable_sort(bucket, order.end(), by_digest);
        }
        for (std::size_t k = first; k < order.size();) {
            std::size_t run_end = k + 1;
            while (run_end < order.size() && *digests[order[run_end]] == *digests[order[k]])
                ++run_end;
            if (run_end - k > 1)
                runs.emplace_back(k, run_end);
            k = run_end;
        }
    }
    std::sort(runs.begin(), runs.end(), [&](const auto& a, const auto& b) { return order[a.first] < order[b.first]; });
    std::vector<DuplicateGroup> groups(runs.size());
    std::vector<PathRef> members; // every group's files in their final order, group after group
    members.reserve(order.size());
    for (std::size_t g = 0; g < runs.size(); ++g) {
        const auto [run_begin, run_end] = runs[g];
        const Sha256Digest& digest = *digests[order[run_begin]];
        groups[g].hash_value = to_hex(digest.data(), digest.size());
        for (const bool links : {false, true}) {
            for (std::size_t k = run_begin; k < run_end; ++k) {
                if (list[order[k]].through_link == links)
                    members.push_back(list[order[k]].path());
            }
        }
    }
    std::vector<HashCandidate>().swap(list);
    std::vector<std::optional<Sha256Digest>>().swap(digests);
    std::vector<std::uint32_t>().swap(order);
    std::vector<std::size_t> starts(runs.size() + 1); // each group's first place in `members`
    for (std::size_t g = 0; g < runs.size(); ++g)
        starts[g + 1] = starts[g] + (runs[g].second - runs[g].first);
    // Each group's paths, and the size of its first file as it is now (0 when it cannot be
    // read). Tens of thousands of groups take a few allocations and a size query each: a
    // second thread takes half of them. The groups are taken folder by folder of their first
    // files, so that each folder is looked up once and its files by their names alone.
    std::vector<std::uint32_t> by_folder(groups.size());
    std::iota(by_folder.begin(), by_folder.end(), 0U);
    std::sort(by_folder.begin(), by_folder.end(),
              [&](std::uint32_t a, std::uint32_t b) { return members[starts[a]].folder < members[starts[b]].folder; });
    constexpr std::size_t SHARED_FROM = 1024;
    in_two_halves(groups.size(), SHARED_FROM, [&](std::size_t from, std::size_t to) {
        FolderIdentifier identifier;
        for (std::size_t k = from; k < to; ++k) {
            const std::uint32_t g = by_folder[k];
            DuplicateGroup& group = groups[g];
            group.files.reserve(starts[g + 1] - starts[g]);
            for (std::size_t m = starts[g]; m < starts[g + 1]; ++m)
                group.files.emplace_back(paths.path(members[m]));
            const auto first = identifier.identify(group.files.front());
            group.size_bytes = first ? first->size : 0;
        }
    });
    return groups;
}

/// The stamp of every candidate, in candidate order.
std::vector<ContentStamp> stamps_of(const std::vector<KeptFile>& kept, const CandidateSet& candidates)
{
    std::vector<ContentStamp> stamps;
    stamps.reserve(candidates.files.size());
    for (std::size_t index : candidates.files) {
        const KeptFile& file = kept[index];
        stamps.push_back({file.identity, file.size, file.modified_ns, file.changed_ns});
    }
    return stamps;
}

/// Notes in `cache` what was read of the candidates that had not been touched since
/// `settled_before` (nanoseconds since the epoch): whole digests and first-chunk digests.
void remember_digests(DigestCache& cache, const std::vector<ContentStamp>& stamps, const CachedReading& plan,
                      const std::vector<std::pair<std::size_t, Sha256Digest>>& read_heads, std::int64_t settled_before)
{
    // A scan that reads most of its files notes most of them anew.
    if (plan.to_read.size() > stamps.size() / 2)
        cache.reserve_notes(plan.to_read.size() + read_heads.size());
    // Only the files read are noted: what the cache told of the others counts as met already.
    // `read_heads` comes in the order of `to_read` (only files larger than a chunk have one).
    auto next_head = read_heads.begin();
    for (std::size_t k = 0; k < plan.to_read.size(); ++k) {
        const std::size_t i = plan.to_read[k];
        KnownDigests known{plan.digests[i], std::nullopt};
        if (next_head != read_heads.end() && next_head->first == k)
            known.head = (next_head++)->second;
        if (std::max(stamps[i].modified_ns, stamps[i].changed_ns) >= settled_before)
            continue; // touched too recently to tell a later change by the file's times
        if (known.whole || known.head)
            cache.note(stamps[i], known);
    }
}

DuplicateScanResult cancelled(DuplicateScanResult result)
{
    result.cancelled = true;
    result.groups.clear();
    return result;
}

} // namespace

std::int64_t DuplicateScanResult::total_duplicates() const
{
    std::int64_t total = 0;
    for (const auto& group : groups)
        total += group.count() > 0 ? group.count() - 1 : 0;
    return total;
}

std::int64_t DuplicateScanResult::total_wasted_bytes() const
{
    std::int64_t total = 0;
    for (const auto& group : groups)
        total += group.wasted_bytes();
    return total;
}

DuplicateScanResult DuplicateDetector::scan_directory(const fs::path& directory, bool recursive, std::int64_t min_size,
                                                      const std::set<std::string>& extensions)
{
    DuplicateScanOptions options;
    options.roots = {directory};
    options.recursive = recursive;
    options.min_size = min_size;
    options.extensions = extensions;
    return scan(options);
}

DuplicateScanResult DuplicateDetector::scan(const DuplicateScanOptions& options)
{
    DuplicateScanResult result;
    std::vector<fs::path> roots;
    for (const fs::path& root : options.roots)
        (is_folder(root) ? roots : result.missing_roots).push_back(root);
    if (roots.empty())
        return result;
    const ScanExclusions exclusions(options.excluded_folders, options.excluded_names);
    PathStore paths;
    std::vector<KeptFile> kept;
    std::int64_t count = 0;
    for (const fs::path& root : roots) {
        if (!_enumerate(root, options, exclusions, count, paths, kept, result))
            return cancelled(std::move(result));
    }
    paths.shrink();

    CandidateSet candidates = select_candidates(kept);
    // Paths that lead to a file already kept are that file once.
    result.total_files_scanned = static_cast<std::int64_t>(kept.size()) - candidates.repeated_files;
    result.total_size_scanned -= candidates.repeated_bytes;
    std::vector<ContentStamp> stamps;
    std::vector<HashCandidate> list;
    side_by_side(
        [&] {
            if (!options.cache_file.empty())
                stamps = stamps_of(kept, candidates);
        },
        [&] { list = hash_list(kept, candidates); });
    // Only the buckets are needed from here on: the kept files and their order go.
    std::vector<KeptFile>().swap(kept);
    std::vector<std::size_t>().swap(candidates.files);
    const auto total = static_cast<std::int64_t>(list.size());
    _report_progress(0, total, "Comparando contenido de " + format_count(total) + " archivos…");
    std::int64_t finished = 0;
    std::string message; // one buffer for the report of every file
    const std::string of_total = " de " + format_count(total) + " · ";
    const auto announce = [&](std::size_t i) {
        ++finished;
        if (!_reports_progress())
            return;
        message.assign("Comparando ").append(format_count(finished)).append(of_total);
        message.append(paths.name_of(list[i].path()));
        _report_progress(finished, total, message);
    };
    HashingOutcome hashed = options.cache_file.empty()
                                ? _hash(list, paths, candidates, announce)
                                : _hash_with_cache(list, paths, candidates, stamps, options.cache_file, announce);
    if (hashed.cancelled)
        return cancelled(std::move(result));
    _report_progress(total, total, "");
    result.groups = build_groups(std::move(list), paths, candidates.bucket_ends, std::move(hashed.digests));
    return result;
}

DuplicateScanResult DuplicateDetector::find_duplicates(const std::vector<fs::path>& files)
{
    DuplicateScanResult result;
    result.total_files_scanned = static_cast<std::int64_t>(files.size());
    PathStore paths;
    std::vector<KeptFile> kept;
    for (const fs::path& path : files) {
        if (_is_cancelled())
            return cancelled(std::move(result));
        if (auto file = kept_file(path, identify_file(path), paths)) {
            result.total_size_scanned += file->size;
            kept.push_back(*file);
        }
    }

    const CandidateSet candidates = select_candidates(kept);
    std::vector<HashCandidate> list = hash_list(kept, candidates);
    const auto total = static_cast<std::int64_t>(list.size());
    std::int64_t finished_before = 0;
    HashingOutcome hashed = _hash(list, paths, candidates, [&](std::size_t i) {
        _report_progress(finished_before++, total, std::string(paths.name_of(list[i].path())));
    });
    if (hashed.cancelled)
        return cancelled(std::move(result));
    _report_progress(total, total, "");
    result.groups = build_groups(std::move(list), paths, candidates.bucket_ends, std::move(hashed.digests));
    return result;
}

bool DuplicateDetector::_enumerate(const fs::path& root, const DuplicateScanOptions& options,
                                   const ScanExclusions& exclusions, std::int64_t& count, PathStore& paths,
                                   std::vector<KeptFile>& kept, DuplicateScanResult& result)
{
    // Whether each folder of the walk, by its number, is left out; the root never is.
    std::vector<bool> excluded_folder{false};
    std::string folder_path;
    // Files of one folder come one after another: the folder is stored with its first kept file.
    std::size_t stored_folder = static_cast<std::size_t>(-1);
    std::uint32_t folder = 0;
    const auto visit = [&](const NamedEntry& entry) {
        if (_is_cancelled())
            return false;
        const bool excluded = excluded_folder[entry.folder_number];
        if (!entry.is_file) {
            if (!excluded && exclusions.needs_folder_paths())
                folder_path.assign(entry.prefix).append(entry.name);
            excluded_folder.push_back(excluded || exclusions.excludes_folder(folder_path, entry.name));
            return true;
        }
        if (excluded || exclusions.excludes_name(entry.name))
            return true;
        ++count;
        if (is_enumeration_report(count))
            _report_progress(count, 0, "Enumerando archivos… " + format_count(count));
        // The walk measured the files of a wanted extension (see measure_only below): a
        // file it did not measure has another.
        if (entry.measured == nullptr)
            return true;
        const std::optional<EntryStat>& found = *entry.measured;
        if (!found || !found->is_regular || found->size < options.min_size)
            return true;
        result.total_size_scanned += found->size;
        if (entry.folder_number != stored_folder) {
            stored_folder = entry.folder_number;
            folder = paths.add_folder(entry.prefix);
        }
        const PathRef ref = paths.add(folder, entry.name);
        kept.push_back(KeptFile{ref.name, ref.folder, found->through_link, found->size, found->identity,
                                found->modified_ns, found->changed_ns});
        return true;
    };
    // An excluded folder is never entered: its subtree is neither listed nor counted.
    const FolderGate enter = [&excluded_folder](std::size_t number) {
        return number >= excluded_folder.size() || !excluded_folder[number];
    };
    WalkOptions walk;
    walk.recursive = options.recursive;
    if (exclusions.excludes_folders())
        walk.enter = enter;
    // The walk measures the files the visit would measure, on every core.
    walk.measure_files = true;
    walk.read_ahead = true;
    walk.measure_only = [&](std::string_view name) {
        return !exclusions.excludes_name(name) && extension_wanted(name, options.extensions);
    };
    result.unreadable_folders += static_cast<std::int64_t>(for_each_entry(root, walk, cancel_event(), visit));
    return !_is_cancelled();
}

HashingOutcome DuplicateDetector::_hash_with_cache(const std::vector<HashCandidate>& list, const PathStore& paths,
                                                   const CandidateSet& candidates,
                                                   const std::vector<ContentStamp>& stamps, const fs::path& cache_file,
                                                   const std::function<void(std::size_t)>& announce)
{
    const std::int64_t settled_before =
        std::chrono::duration_cast<std::chrono::nanoseconds>(
            (std::chrono::system_clock::now() - _hashing_options.cache_settle_time).time_since_epoch())
            .count();
    DigestCache cache = DigestCache::load(cache_file);
    CachedReading plan = plan_cached_reading(stamps, candidates.bucket_ends, cache);
    // The files the cache settles (all those not to read) are done first, in order.
    auto next_read = plan.to_read.cbegin();
    for (std::size_t index = 0; index < list.size(); ++index) {
        if (next_read != plan.to_read.cend() && *next_read == index) {
            ++next_read;
            continue;
        }
        if (_is_cancelled())
            return HashingOutcome{true, {}, {}};
        announce(index);
    }
    // The files still to read go to the hashing as a list of their own.
    std::vector<HashCandidate> unread;
    unread.reserve(plan.to_read.size());
    for (std::size_t index : plan.to_read)
        unread.push_back(list[index]);
    const HashingOutcome hashed =
        hash_candidates(unread, paths, plan.bucket_ends, *cancel_event(),
                        [&](std::size_t k) { announce(plan.to_read[k]); }, _hashing_options, {plan.read_whole, true});
    if (hashed.cancelled)
        return hashed;
    for (std::size_t k = 0; k < plan.to_read.size(); ++k)
        plan.digests[plan.to_read[k]] = hashed.digests[k];
    remember_digests(cache, stamps, plan, hashed.heads, settled_before);
    cache.save(cache_file); // a cache that cannot be written leaves the result as it is
    return HashingOutcome{false, {}, std::move(plan.digests)};
}

HashingOutcome DuplicateDetector::_hash(const std::vector<HashCandidate>& list, const PathStore& paths,
                                        const CandidateSet& candidates,
                                        const std::function<void(std::size_t)>& announce)
{
    return hash_candidates(list, paths, candidates.bucket_ends, *cancel_event(), announce, _hashing_options);
}

} // namespace brisolt
