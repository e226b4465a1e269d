#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "engine/history/history.h"
#include "engine/platform/atomic_file.h"

namespace brisolt {

// The history file on disk, for HistoryManager. Blocking. The manager's lock serialises
// every call for one file within a process; a FileLock on history_lock_file serialises
// the running copies of the program.

/// The largest history file that is read. A hundred batches of twelve thousand files each
/// make about 164 MB; a larger file counts as unreadable (set aside, never overwritten).
inline constexpr std::uint64_t MAX_HISTORY_FILE_BYTES = std::uint64_t{256} << 20;

/// How long a save or an undo waits for another running copy to finish with the file.
inline constexpr std::chrono::milliseconds HISTORY_LOCK_PATIENCE{5000};

/// What is at the history path.
enum class HistoryFileStatus
{
    missing,    ///< nothing (a broken link included): the first save creates the file
    loaded,     ///< a regular file that was read and parsed
    unreadable, ///< a regular file (or what could not be examined) that failed to load
    not_a_file, ///< a folder, FIFO, device or socket, or a link to one: never read or written
};

/// What reading the history file gave.
struct HistoryLoad
{
    HistoryRecord record; ///< the history read, or empty with the default limit
    HistoryFileStatus status = HistoryFileStatus::missing;
    FileStamp stamp; ///< the file read, when loaded
};

/// Reads and parses `file`: only a regular file of at most `max_bytes` is read (a FIFO or
/// a device never blocks and never streams), and only under the rules of parse_history.
/// Never throws: running out of memory while loading counts as unreadable.
HistoryLoad load_history_file(const std::filesystem::path& file,
                              std::uint64_t max_bytes = MAX_HISTORY_FILE_BYTES) noexcept;

/// Renames the regular file that `file` leads to (links followed; the link itself stays)
/// aside to "<name>.unreadable-<local time>", adding "-2", "-3", ... while a name is
/// taken, and never replacing anything. Success when nothing is there any more; anything
/// but a regular file is left alone and is an error.
std::error_code set_aside_history_file(const std::filesystem::path& file) noexcept;

/// The lock file that the running copies of the program take turns on before they read
/// the history to merge it or write it: ".<name>.lock" beside the file a link leads to.
std::filesystem::path history_lock_file(const std::filesystem::path& file);

} // namespace brisolt
