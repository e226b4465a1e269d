#pragma once

#include <filesystem>
#include <system_error>

namespace brisolt {

/// Renames `from` to `to` (a platform seam) and never replaces an entry that exists at
/// `to`. Returns an empty error_code on success. On failure nothing on disk changed and
/// the code tells why: std::errc::file_exists when the target exists (or appeared),
/// std::errc::cross_device_link when the two paths are on different volumes, otherwise
/// the system's error. This is the only way the engine renames a user's file.
std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;

} // namespace brisolt
