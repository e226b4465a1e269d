#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/folder_tree.h"

namespace brisolt {

// Kept scans. A snapshot file holds one folder tree with every file's name and size, the
// folder scanned and when: a header (magic, version, the facts list_snapshots shows), the
// folders, then each folder's files with every name written after what it shares with
// the name before it, and a checksum of all of it at the end. Numbers are little-endian.

/// A kept scan: which folder, when, and its tree.
struct Snapshot
{
    std::filesystem::path root; ///< the folder scanned, absolute
    std::int64_t taken = 0;     ///< when, in seconds since the epoch
    FolderTree tree;            ///< the tree as it was scanned
};

/// What a snapshot file tells of itself without being read whole (its header).
struct SnapshotSummary
{
    std::filesystem::path file;          ///< the snapshot file
    std::filesystem::path root;          ///< the folder scanned
    std::int64_t taken = 0;              ///< when, in seconds since the epoch
    SizeKind sizes = SizeKind::apparent; ///< what its sizes count
    std::int64_t total_size = 0;         ///< bytes of all its files
    std::int64_t total_files = 0;        ///< how many files
    std::int64_t folders = 0;            ///< how many folders, the root included
};

/// A snapshot read back, or why it could not be.
struct SnapshotRead
{
    std::optional<Snapshot> snapshot; ///< present when the file was read whole and sound
    std::string error;                ///< otherwise what is wrong with it, for people (English)
};

/// The folder scanned as a snapshot keeps it: absolute, with no "." or ".." steps and no
/// separator at the end.
std::filesystem::path snapshot_root(const std::filesystem::path& folder);

/// Whether `snapshot` is of `folder`: the same path once made absolute and plain (see
/// snapshot_root), or the same folder once links are resolved.
bool snapshot_is_of(const Snapshot& snapshot, const std::filesystem::path& folder);

/// Writes `tree` (of `snapshot_root(tree's root)`, taken at `taken`) to `file`, atomically:
/// the file holds the old content or the whole snapshot, whatever fails. Missing folders
/// are created. Returns an empty text, or what failed, for people (English).
std::string write_snapshot(const std::filesystem::path& file, const FolderTree& tree, std::int64_t taken);

/// Reads a snapshot file whole. A file that is cut short, damaged, of another kind or of a
/// newer version than this program reads is refused with a message; nothing else is
/// touched.
SnapshotRead read_snapshot(const std::filesystem::path& file);

/// Where kept scans go: "snapshots" in the "brisolt-files" folder of $XDG_DATA_HOME, or of
/// ~/.local/share when that is unset or not an absolute path; an empty path when neither
/// is known.
std::filesystem::path default_snapshot_folder();

/// A new file name in `folder` for a snapshot of `root` taken at `taken`: the local time
/// and a short hash of the root, "YYYYMMDD-HHMMSS-<16 hex digits>.snapshot".
std::filesystem::path snapshot_file_name(const std::filesystem::path& folder, const std::filesystem::path& root,
                                         std::int64_t taken);

/// The snapshots kept in `folder` (files ending in ".snapshot" whose header can be read),
/// newest first; files that are not snapshots are passed over. A missing folder gives none.
std::vector<SnapshotSummary> list_snapshots(const std::filesystem::path& folder);

/// What became of one folder or file between a snapshot and a later scan.
enum class SizeChange : std::uint8_t
{
    grew,     ///< there both times, larger now
    shrank,   ///< there both times, smaller now
    appeared, ///< there now only
    went,     ///< there in the snapshot only
};

/// One difference between a snapshot and a later scan.
struct SnapshotDifference
{
    std::filesystem::path path; ///< below the folder scanned
    bool is_folder = false;
    SizeChange change = SizeChange::grew;
    std::int64_t before = 0; ///< bytes in the snapshot (0 when it appeared)
    std::int64_t after = 0;  ///< bytes now (0 when it went)

    /// after - before.
    std::int64_t difference() const { return after - before; }
};

/// What compare_with_snapshot found, or why it refused.
struct SnapshotComparison
{
    std::string error;                           ///< empty when compared; else why not (English)
    std::int64_t before_total = 0;               ///< bytes of the snapshot's root
    std::int64_t after_total = 0;                ///< bytes of the later scan's root
    std::vector<SnapshotDifference> differences; ///< biggest change (either way) first; ties by path
};

/// Compares a later scan of a folder (`later`, whose root is that folder) with a snapshot
/// of it. Folders and files are matched
/// by name, as bytes. A folder that appeared or went is one difference, with nothing below
/// it listed; a folder there both times is listed when its size changed, and what changed
/// below it is listed too; files of the same size both times are not listed. Refused (with
/// `error`) when the two are of different folders (see snapshot_root) or count sizes
/// differently.
SnapshotComparison compare_with_snapshot(const Snapshot& earlier, const FolderTree& later);

} // namespace brisolt
