#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/cancel_flag.h"
#include "engine/core/engine_control.h"

namespace brisolt {

class ReportNames;

/// What to search for. Filled by the Search view, carried unchanged to the engine.
struct SearchCriteria
{
    std::filesystem::path directory; ///< root of the search (always searched recursively)
    std::string name_pattern;        ///< wildcard for the whole file name; empty = any name
    std::string extension;           ///< one extension, dot optional, any case; empty = any
    std::int64_t min_size_kb = 0;    ///< lower bound in KiB, inclusive; 0 or less = none
    std::int64_t max_size_mb = 0;    ///< upper bound in MiB, inclusive; 0 or less = none

    // Optional filters; their defaults leave every file in.

    /// `name_pattern` is a regular expression (Regex) that must match somewhere in the name,
    /// taken exactly as given, instead of a wildcard for the whole name.
    bool name_is_regex = false;
    /// The name pattern (wildcard or regular expression) ignores letter case.
    bool ignore_case = false;
    /// Keeps only files modified at or after this time (seconds since 1970).
    std::optional<std::int64_t> modified_after;
    /// Keeps only files modified before this time (seconds since 1970).
    std::optional<std::int64_t> modified_before;
    /// Leaves out hidden files (names beginning with a dot) and hidden folders with everything
    /// in them.
    bool skip_hidden = false;
    /// Folders left out with everything in them, compared with the folders met after both are
    /// made absolute and resolved; one that does not exist leaves out nothing.
    std::vector<std::filesystem::path> excluded_folders;
};

/// Why the criteria cannot be searched with (the regular expression does not compile, in the
/// library's English words), or nullopt.
std::optional<std::string> criteria_error(const SearchCriteria& criteria);

/// What one search found.
struct SearchResults
{
    std::vector<std::filesystem::path> files; ///< the matching files, in enumeration order
    /// For each of `files`, its size in bytes (links followed) as the search measured it.
    std::vector<std::int64_t> sizes;
    /// For each of `files`, its modification time as the search read it, nanoseconds since 1970.
    std::vector<std::int64_t> modified_ns;
    std::int64_t unreadable_folders = 0; ///< folders (the root included) that could not be opened or read
};

/// Finds the files of a folder tree by name pattern (see WildcardPattern, or Regex),
/// extension, size and modification time, leaving out hidden entries and chosen folders when
/// asked. Runs synchronously on the calling thread. Its control surface is smaller than
/// EngineControl's: set_cancel_event, set_progress_callback and cancel; nothing clears the
/// flag (a worker hands over a fresh or cleared one). Keeps nothing between calls.
class SearchEngine
{
public:
    SearchEngine() : _cancel_event(std::make_shared<CancelFlag>()) {}

    /// From now on the engine tests `event` instead of the flag it held.
    void set_cancel_event(CancelFlagPtr event) { _cancel_event = std::move(event); }
    /// Replaces the callback; an empty callback means nothing is reported.
    void set_progress_callback(ProgressCallback callback) { _progress_callback = std::move(callback); }
    /// Sets the flag and returns at once; safe from any thread.
    void cancel() noexcept { _cancel_event->set(); }

    /// The matching files in enumeration order. Criteria are normalised first: pattern and
    /// extension trimmed of white space (Unicode white space, the no-break space included),
    /// extension lowercased (letter_case.h) with a dot put in front,
    /// negative bounds taken as none. Name and extension are tested before the size is
    /// queried; a file that cannot be measured is skipped. Folders that cannot be opened or
    /// read are passed over with their subtrees and counted. Files and folders left out as
    /// hidden or excluded are never listed, measured or counted. Criteria with an error
    /// (criteria_error) match nothing. The files are measured and matched while the tree is walked,
    /// on several cores; the phases report as if they ran one after the other.
    ///
    /// Reports: (count, 0, "Enumerando archivos… {count:,}") for the first file and every
    /// 100th; (0, total, "Buscando en {total:,} archivos…"); (n, total, "Buscando {n:,} de
    /// {total:,} · {name}") for the first, every 25th and the last file. No closing report.
    ///
    /// A root that is not an existing folder gives an empty list with no report. The flag is
    /// tested before each enumerated entry and before each file matched; a cancelled search
    /// returns an empty list, never a partial one. Paths keep the bytes found.
    SearchResults search(const SearchCriteria& criteria);

protected:
    /// Calls the callback with the three values when one is installed.
    void _report(std::int64_t current, std::int64_t total, const std::string& message) const
    {
        if (_progress_callback)
            _progress_callback(current, total, message);
    }

private:
    struct Filter;
    /// The reports of the matching phase, over `total` files; false once the flag is seen set.
    bool _report_matching(const ReportNames& names, std::int64_t total) const;

    CancelFlagPtr _cancel_event;
    ProgressCallback _progress_callback;
};

} // namespace brisolt
