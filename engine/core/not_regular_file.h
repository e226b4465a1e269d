#pragma once

#include <system_error>
#include <type_traits>

namespace brisolt {

/// Why a path that is read as a file was refused before a single byte was read: it leads
/// to something that is not a regular file. A named pipe would block the read until some
/// program writes to it, and a device may never end (or do something just by being
/// opened), so neither is ever read. A folder is not among these: it keeps the system's
/// EISDIR.
enum class NotRegularFile
{
    NAMED_PIPE = 1, ///< "Not a regular file: a named pipe (FIFO)"
    DEVICE,         ///< "Not a regular file: a device"
    SOCKET,         ///< "Not a regular file: a socket"
    OTHER,          ///< "Not a regular file"
};

/// The category of NotRegularFile codes; its messages are those listed above.
const std::error_category& not_regular_file_category() noexcept;

std::error_code make_error_code(NotRegularFile kind) noexcept;

} // namespace brisolt

template <> struct std::is_error_code_enum<brisolt::NotRegularFile> : std::true_type
{
};
