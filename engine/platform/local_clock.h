#pragma once

#include <ctime>

namespace brisolt {

/// The local calendar time of `time` in the user's time zone (a platform seam: the
/// standard std::localtime is not thread-safe). Thread-safe.
std::tm to_local_time(std::time_t time) noexcept;

} // namespace brisolt
