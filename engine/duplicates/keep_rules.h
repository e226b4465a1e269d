#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "engine/duplicates/duplicates.h"
#include "engine/platform/path_equality.h"

namespace brisolt {

/// Which copy of a duplicate group stays; every other copy is checked (to be sent away).
enum class KeepRule
{
    NEWEST,        // the latest modification time
    OLDEST,        // the earliest modification time
    SHORTEST_PATH, // the fewest characters in the whole path
    LONGEST_PATH,  // the most characters in the whole path
    IN_FOLDER,     // a copy inside `KeepRequest::keep_folder`
};

/// What a selection is asked to do.
struct KeepRequest
{
    KeepRule rule = KeepRule::NEWEST;
    std::filesystem::path keep_folder;                    // IN_FOLDER only: the folder whose copy stays
    std::vector<std::filesystem::path> reference_folders; // files inside these are never checked
};

/// What the selection needs to know of one file, read at one moment (see read_copy_facts).
struct CopyFacts
{
    std::chrono::nanoseconds modified{}; // modification time since the Unix epoch (a link: its target's)
    std::filesystem::path location;      // the path with its folder's links resolved
};

/// Facts of the files that could be read; a file missing here has vanished.
using CopyFactsMap = std::unordered_map<std::filesystem::path, CopyFacts, PathHash, PathEqual>;

/// The outcome of a selection over a whole scan result.
struct KeepSelection
{
    std::vector<std::filesystem::path> selected; // checked copies: group after group, each in the group's order
    std::vector<std::filesystem::path> kept;     // the one kept copy of every group that has one, group order
    std::vector<std::filesystem::path> vanished; // copies that could not be read: neither kept nor checked
    std::vector<std::size_t> unmatched_groups;   // IN_FOLDER: indices of groups with no copy in the folder
};

/// Whether `path` lies inside `folder` (or is `folder`), comparing whole components with the
/// platform's name equality: /a/b/c is inside /a/b, /a/bc/d is not. Purely textual; both
/// paths should be absolute and free of "." and "..".
bool path_inside(const std::filesystem::path& path, const std::filesystem::path& folder);

/// `folder` with its links resolved (a link to a folder becomes the folder it leads to),
/// or, when it cannot be resolved, made absolute and normalised without a trailing separator.
std::filesystem::path resolve_folder(const std::filesystem::path& folder);

/// Reads, now, the modification time and resolved location of every file of `result`, at
/// any path length. Files that cannot be read (vanished, no permission) are left out of the
/// map. A file whose folder cannot be resolved (a path past the system's length limit) is
/// located by its absolute, normalised path.
CopyFactsMap read_copy_facts(const DuplicateScanResult& result);

/// `request` with its folders passed through resolve_folder, as select_copies expects them.
KeepRequest resolve_request(KeepRequest request);

/// Removes the groups of which every copy lies inside a reference folder of `request`
/// (resolved folders, facts as from read_copy_facts; a vanished copy is judged by its path).
/// Such groups hold nothing a rule could check.
void drop_reference_groups(DuplicateScanResult& result, const KeepRequest& request, const CopyFactsMap& facts);

/// Chooses, in every group of `result`, the one copy that stays by `request.rule`, and
/// checks the others. Pure: it reads nothing from the disk, only `facts` (a copy absent
/// from it has vanished) and the resolved folders of `request` (see resolve_request).
///
/// - Vanished copies are never kept and never checked; they are listed in `vanished`.
///   A group whose copies have all vanished keeps nothing.
/// - The rule chooses among all the group's present copies, reference copies included;
///   copies inside a reference folder are then never checked, whichever copy is kept.
/// - Ties (equal times, equal lengths, several copies inside the chosen folder) go to the
///   copy whose path text sorts first, byte by byte, so the choice never depends on the
///   order of the group's files.
/// - IN_FOLDER: when no present copy of a group lies inside the folder, the group keeps
///   everything, nothing of it is checked, and its index is listed in `unmatched_groups`.
/// - Path lengths count characters of the path as spelled in the result (UTF-8; a stray
///   byte counts as one character).
KeepSelection select_copies(const DuplicateScanResult& result, const KeepRequest& request, const CopyFactsMap& facts);

} // namespace brisolt
