#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine_control.h"
#include "engine/duplicates/duplicate_hashing.h"

namespace brisolt {

struct CandidateSet;
struct ContentStamp;
struct KeptFile;
class PathStore;
class ScanExclusions;

/// What a duplicate scan looks at: folders, filters and exclusions.
struct DuplicateScanOptions
{
    std::vector<std::filesystem::path> roots;  // scanned one after the other; a file reached from two roots is one file
    bool recursive = true;                     // false: only the files right inside each root
    std::int64_t min_size = 0;                 // bytes; smaller files are left out
    std::set<std::string> extensions;          // lowercase with their period (".jpg"); empty = any
    std::vector<std::string> excluded_folders; // wildcard patterns on a folder's name, or on its whole path when the
                                               // pattern holds a '/': the folder and its subtree are left out
    std::vector<std::string> excluded_names;   // wildcard patterns on a file's name: the file is left out
    std::filesystem::path cache_file;          // where digests are kept between scans; empty: no cache
};

/// Files that share one content digest.
struct DuplicateGroup
{
    std::string hash_value;                   // lowercase hexadecimal SHA-256 of every file's content
    std::vector<std::filesystem::path> files; // direct paths first, then links, each in hashing order;
                                              // callers may remove entries
    std::int64_t size_bytes = 0;              // size of one file of the group

    std::int64_t count() const { return static_cast<std::int64_t>(files.size()); }
    /// Bytes that removing all copies but one would free; 0 for one file or none.
    std::int64_t wasted_bytes() const { return count() > 1 ? size_bytes * (count() - 1) : 0; }
};

/// The outcome of one duplicate scan. A cancelled scan has no groups; its totals hold what
/// was counted before the stop.
struct DuplicateScanResult
{
    std::vector<DuplicateGroup> groups; // ordered by the first hashed file of each group
    std::int64_t total_files_scanned = 0;
    std::int64_t total_size_scanned = 0;
    bool cancelled = false;
    std::int64_t unreadable_folders = 0; // folders (the chosen one included) that could not be opened or read
    std::vector<std::filesystem::path> missing_roots; // roots that were not there or not folders, as given; skipped

    /// Files that could go while one copy of each group stays.
    std::int64_t total_duplicates() const;
    std::int64_t total_wasted_bytes() const;
};

/// Finds files with identical content: files are compared by size first, then by the
/// SHA-256 digest of their content. Paths that lead to one file (links, hard links) are
/// that file once: the first path met stands for it, or the first direct path when the
/// file is also reached through a link, so one file never forms a group with itself. Only
/// regular files (links followed) are compared; special files are never opened. Links to
/// files outside the folder take part, measured by their target, and come last in their
/// groups, so that the first file of a group is never a link while a real copy is there.
///
/// Runs synchronously on the calling thread, which makes every progress report; the
/// digests themselves are computed on two helper threads that are joined before a scan
/// returns. The cancel flag may be set from any thread; a cancelled scan returns with
/// `cancelled` true and no groups. Files that cannot be measured or read are left out
/// silently; folders that cannot be opened or read are left out with their subtrees and
/// counted in `unreadable_folders`. One scan at a time per detector.
class DuplicateDetector : public EngineControl
{
public:
    /// Scans the files under `directory` (and its subfolders when `recursive`) of at least
    /// `min_size` bytes whose lowercased extension (".jpg") is in `extensions`, or any
    /// extension when the set is empty. A missing folder or a path that is not a folder
    /// gives an empty result, not cancelled, without any report (the path is listed in
    /// `missing_roots`).
    ///
    /// Reports: (count, 0, "Enumerando archivos… {count:,}") at the first file and every
    /// 100th; (0, total, "Comparando contenido de {total:,} archivos…"); then for every
    /// candidate as it finishes (see CandidateAnnouncer), in the order they finish,
    /// (number from 1, total, "Comparando {number:,} de {total:,} · {name}"), where number
    /// counts the candidates finished so far and name is that of the one just finished: the
    /// count never runs ahead of the work, and reaches total only once the last is done;
    /// finally (total, total, ""). `total_files_scanned` counts the files kept by the filters,
    /// each file once however many paths lead to it; `total_size_scanned` likewise.
    /// The flag is tested before each enumerated entry, after the enumeration, before each
    /// candidate is read and reported, and between 64 KiB chunks of every digest.
    DuplicateScanResult scan_directory(const std::filesystem::path& directory, bool recursive = true,
                                       std::int64_t min_size = 0, const std::set<std::string>& extensions = {});

    /// scan_directory over several roots, one after the other, with exclusions: the
    /// enumeration, its reports and count run on across the roots, and the rest of the scan
    /// sees the files of all of them as one list, in walk order. A file reached from two
    /// roots (a root inside another, a root given twice, a root that is a link to another)
    /// is one file, met first where its first path was met. Roots that are missing or not
    /// folders are skipped and listed in `missing_roots`; when none is left the result is
    /// empty, not cancelled, and nothing is reported.
    ///
    /// Exclusions (see ScanExclusions) apply below each root, never to a root itself: a file
    /// in an excluded folder, or whose name is excluded, is left out before it is counted,
    /// as if it were not there. Links to folders are never entered, excluded or not.
    DuplicateScanResult scan(const DuplicateScanOptions& options);

    /// Compares the given files. `total_files_scanned` is the length of the list; paths that
    /// do not exist or are not regular files are skipped. Reports (candidates finished before
    /// it, total, name) for every candidate as it finishes and finally (total, total, "").
    /// The flag is tested before each listed path, before each candidate is read and
    /// reported, and between chunks of every digest.
    DuplicateScanResult find_duplicates(const std::vector<std::filesystem::path>& files);

    /// How digests are scheduled (helper threads, first-chunk screening); results and reports
    /// do not depend on it. For benchmarks; set before a scan.
    void set_hashing_options(const HashingOptions& options) { _hashing_options = options; }

private:
    /// Walks one root, reports the enumeration (`count` runs on across roots) and keeps the
    /// files that pass the filters; false when the flag stopped it.
    bool _enumerate(const std::filesystem::path& root, const DuplicateScanOptions& options,
                    const ScanExclusions& exclusions, std::int64_t& count, PathStore& paths,
                    std::vector<KeptFile>& kept, DuplicateScanResult& result);
    HashingOutcome _hash(const std::vector<HashCandidate>& list, const PathStore& paths, const CandidateSet& candidates,
                         const std::function<void(std::size_t)>& announce);
    /// _hash, reading only what the digest cache in `cache_file` does not settle, and
    /// keeping what was learnt there.
    HashingOutcome _hash_with_cache(const std::vector<HashCandidate>& list, const PathStore& paths,
                                    const CandidateSet& candidates, const std::vector<ContentStamp>& stamps,
                                    const std::filesystem::path& cache_file,
                                    const std::function<void(std::size_t)>& announce);

    HashingOptions _hashing_options;
};

} // namespace brisolt
