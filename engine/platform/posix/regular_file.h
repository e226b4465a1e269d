#pragma once

#include <system_error>

#include "engine/platform/posix/unique_fd.h"

namespace brisolt {

/// The refusal for a file of type `mode` (st_mode): none for a regular file, EISDIR for a
/// folder, a NotRegularFile code (not_regular_file.h) for anything else. For the platform
/// sources only, like the two functions below.
std::error_code refusal_for_type(unsigned mode) noexcept;

/// Looks at `path` (following links) without opening it, so that a named pipe or a device
/// is refused before any open: opening some devices does something by itself. The
/// system's error when the path cannot be looked at; otherwise refusal_for_type.
std::error_code refuse_unless_regular(const char* path) noexcept;

/// Opens `path` for reading when it leads to a regular file, without ever blocking: the
/// open uses O_NONBLOCK (opening a named pipe would otherwise wait for a writer, and some
/// devices wait too), the type is checked on the descriptor, and only for a regular file
/// is O_NONBLOCK cleared again, so that reads behave as usual. Returns the descriptor; on
/// failure none (invalid) and `error` set: the system's error, or refusal_for_type's.
UniqueFd open_regular_file(const char* path, std::error_code& error) noexcept;

} // namespace brisolt
