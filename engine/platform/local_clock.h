#pragma once

#include <ctime>

namespace brisolt {

/// The local calendar time of `time` in the user's time zone (a platform seam: the
/// standard std::localtime is not thread-safe). Thread-safe.
std::tm to_local_time(std::time_t time) noexcept;

/// The time at which the user's clock reads `local` (its fields as std::mktime takes them,
/// daylight saving worked out by the platform); false when the platform cannot tell.
/// Thread-safe.
bool from_local_time(std::tm local, std::time_t& time) noexcept;

} // namespace brisolt
