#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/history/history.h"

namespace brisolt {

// The text of history.json. The writer lays the document out exactly: two spaces per
// level, every member and element on its own line, members in a fixed order, only the
// escapes JSON requires (\" \\ \b \f \n \r \t, \u00xx for other control characters;
// everything else, non-ASCII included, as itself), and no line end after the final
// brace. The reader accepts any valid JSON of the same shape. All functions here are
// pure and thread-agnostic.

/// How deeply objects and arrays may nest in a history document. A history itself needs
/// five levels; the cap leaves room for members of other programs and bounds the reader's
/// work on a hostile file.
inline constexpr std::size_t MAX_HISTORY_DEPTH = 64;

/// The text of one entry as it stands in the "entries" array of the file: indented for
/// that level, without a line end after its closing brace. nullopt when one of its
/// texts is not valid UTF-8, since the file could not hold it.
std::optional<std::string> serialize_history_entry(const HistoryEntry& entry);

/// Whether `fragment` is valid UTF-8 that the loader reads back as exactly `entry`.
bool history_entry_loads_back(std::string_view fragment, const HistoryEntry& entry);

/// serialize_history_entry, kept only when history_entry_loads_back confirms it: the
/// piece of text the history file may hold for `entry`.
std::optional<std::string> checked_history_fragment(const HistoryEntry& entry);

/// The whole document from the entry texts (newest first; absent ones are left out)
/// and the limit, as pieces to be written one after the other. The pieces refer to
/// `fragments` and to the document itself: both must outlive them, unchanged.
class HistoryDocument
{
public:
    HistoryDocument(const std::vector<std::optional<std::string>>& fragments, std::int64_t max_entries);
    HistoryDocument(const HistoryDocument&) = delete;
    HistoryDocument& operator=(const HistoryDocument&) = delete;

    const std::vector<std::string_view>& pieces() const { return _pieces; }
    /// The pieces joined.
    std::string text() const;

private:
    std::string _opening;   ///< up to the "[" of "entries"
    std::string _first;     ///< before the first entry
    std::string _separator; ///< between two entries
    std::string _closing;   ///< from the end of the last entry to the final brace
    std::vector<std::string_view> _pieces;
};

/// HistoryDocument(fragments, max_entries).text().
std::string assemble_history(const std::vector<std::optional<std::string>>& fragments, std::int64_t max_entries);

/// The whole document for `record` (entries that cannot be written are left out).
std::string serialize_history(const HistoryRecord& record);

/// Reads a history document. nullopt when the bytes break any rule: a byte-order mark,
/// invalid UTF-8, invalid JSON, objects and arrays nested deeper than MAX_HISTORY_DEPTH,
/// a top level that is not an object, "entries" that is not an array of entry objects,
/// an entry without "id", "operation_type", "timestamp" or "entries", a text member that
/// is not a string, a pair that is not an array of exactly two strings, a path holding a
/// NUL character, or a "max_entries" that is not an integer written without fraction or
/// exponent. A missing "entries" is an empty list, a missing "description"
/// an empty text; a missing "max_entries", and one below 1 or beyond a 64-bit integer,
/// give DEFAULT_MAX_ENTRIES. Unknown members are ignored. Never throws but bad_alloc.
std::optional<HistoryRecord> parse_history(std::string_view bytes);

} // namespace brisolt
