/*
 * Reads a trash record's text into its path and date, and formats the date for such a record.
 * parse_trash_info() takes lines from next_line(), which advances the caller's position, and
 * passes the path through unescape_trash_path(). Nothing is kept between calls, and unusable text
 * gives nullopt.
 */
#include "engine/trash/trash_info.h"

#include <cstdio>
#include <ctime>

#include "engine/platform/local_clock.h"

namespace brisolt {
namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// The next line of `text` from `pos` (without its LF or CR LF); moves `pos` past it.
std::string_view next_line(std::string_view text, std::size_t& pos)
{
    const std::size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    // A last line without LF moves `pos` to the end, which stops the caller's loop.
    pos = end == std::string_view::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

} // namespace

std::optional<std::string> unescape_trash_path(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // A missing digit counts as a bad one, so "%4" at the end of the text is refused like
        // "%4G".
        const int high = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%41" gives 4 * 16 + 1 = 65, the byte 'A'.
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return bytes;
}

std::optional<TrashInfo> parse_trash_info(std::string_view text)
{
    std::optional<std::string> path;
    std::optional<std::string> date;
    bool in_group = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::string_view line = next_line(text, pos);
        if (!line.empty() && line.front() == '[') {
            // Another group's header switches this off, so its keys are ignored.
            in_group = line == "[Trash Info]";
            continue;
        }
        if (!in_group)
            continue;
        // Only the first '=' separates: "Path=a=b" has the value "a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        // A malformed escape leaves an empty path, refused after the loop. When a key is repeated,
        // the last one wins.
        if (key == "Path")
            path = unescape_trash_path(value).value_or(std::string());
        else if (key == "DeletionDate")
            date = std::string(value);
    }
    if (!path || path->empty() || path->find('\0') != std::string::npos || !date)
        return std::nullopt;
    return TrashInfo{std::move(*path), std::move(*date)};
}

std::string trash_deletion_date(long long seconds)
{
    const std::tm local = to_local_time(static_cast<std::time_t>(seconds));
    char text[80]; // room for any int, as the compiler checks
    // tm_year counts from 1900 and tm_mon from 0, so March 2024 is held as 124 and 2.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

} // namespace brisolt
