#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace brisolt {

// The records that the desktop trash keeps of each trashed file (a platform seam): where
// the file now lies, and whether it still lies there as the file that was sent. On Linux
// these are the freedesktop trash folders (the home trash below the user's data folder,
// and "$topdir/.Trash/$uid" or "$topdir/.Trash-$uid" on other volumes), each with a
// "files" folder and an "info" folder of "NAME.trashinfo" records. Blocking; thread-safe.

/// One file that this process sent to the trash, with the moments just before and just
/// after the sending.
struct TrashSending
{
    std::filesystem::path original;
    std::chrono::system_clock::time_point before;
    std::chrono::system_clock::time_point after;
};

/// Where each file of `sent` now lies in the trash (the file inside a trash's "files"
/// folder), in the same order; nullopt for one whose record was not found. A record fits
/// a file when it names the file's original path and its deletion date (whole seconds)
/// falls between the file's `before` and `after`; of several, the newest wins, and no
/// record serves two files. Each trash that may hold one of the files is read once,
/// and only its records written since an hour before the earliest sending.
std::vector<std::optional<std::filesystem::path>> locate_in_trash(const std::vector<TrashSending>& sent);

/// Whether a trashed file can be taken back to `original`.
enum class TrashedState
{
    present,     ///< the file is there and its record names `original`
    gone,        ///< the file, or its record, is gone, or the record names another file
    unreachable, ///< the trash's "files" folder itself is missing (a volume not mounted)
};

/// Looks at `in_trash` (as locate_in_trash gave it) and the record beside it.
TrashedState trashed_state(const std::filesystem::path& in_trash, const std::filesystem::path& original);

/// Removes the record of `in_trash` once the file has been taken out of the trash.
std::error_code forget_trash_record(const std::filesystem::path& in_trash);

} // namespace brisolt
