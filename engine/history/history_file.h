#pragma once

#include <filesystem>
#include <system_error>

#include "engine/history/history.h"

namespace brisolt {

// The history file on disk, for HistoryManager. Blocking; the manager's lock serialises
// every call for one file.

/// What reading the history file gave.
struct HistoryLoad
{
    HistoryRecord record; ///< the history read, or empty with the default limit
    bool unreadable = false; ///< something is there but could not be read or parsed
};

/// Reads and parses `file`. Nothing there (a broken link included) is an empty history;
/// a file that cannot be read or breaks a rule of parse_history is an empty history
/// marked unreadable. Never throws but bad_alloc.
HistoryLoad load_history_file(const std::filesystem::path& file);

/// Renames what `file` leads to (links followed; the link itself stays) aside to
/// "<name>.unreadable-<local time>", adding "-2", "-3", ... while a name is taken, and
/// never replacing anything. Success when nothing is there any more.
std::error_code set_aside_history_file(const std::filesystem::path& file) noexcept;

} // namespace brisolt
