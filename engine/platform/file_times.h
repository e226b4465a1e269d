#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

namespace brisolt {

/// The modification time of the file that `path` leads to (links followed), as time since
/// the Unix epoch, for a path of any length (a platform seam). nullopt when the system
/// refuses: missing, broken link, no permission.
std::optional<std::chrono::nanoseconds> modification_time(const std::filesystem::path& path);

} // namespace brisolt
