#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brisolt {

/// What the desktop trash recorded about one trashed file, in its "info/NAME.trashinfo"
/// file beside "files/NAME".
struct TrashInfo
{
    std::string path;          ///< the original path, unescaped to its bytes (need not be UTF-8); relative
                               ///< to the volume's top folder in a per-volume trash
    std::string deletion_date; ///< local time "YYYY-MM-DDThh:mm:ss", as written

    bool operator==(const TrashInfo& other) const { return path == other.path && deletion_date == other.deletion_date; }
};

/// Reads the text of a ".trashinfo" file: the "Path" and "DeletionDate" keys of its
/// "[Trash Info]" group, lines ended by LF or CR LF. nullopt when the group, or either
/// key, is missing, when the path is empty or holds a NUL once unescaped, or when a
/// "%" escape is not followed by two hexadecimal digits. Pure.
std::optional<TrashInfo> parse_trash_info(std::string_view text);

/// `text` with every "%XX" replaced by the byte XX; nullopt for a malformed escape. Pure.
std::optional<std::string> unescape_trash_path(std::string_view text);

/// The local time of `seconds` since the epoch as a trash record writes it:
/// "YYYY-MM-DDThh:mm:ss". Thread-safe.
std::string trash_deletion_date(long long seconds);

} // namespace brisolt
