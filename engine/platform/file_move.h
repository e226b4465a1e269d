#pragma once

#include <filesystem>
#include <system_error>

namespace brisolt {

/// Moves the file `from` to `to` (a platform seam) and never replaces an entry that
/// exists at `to`. Within one volume this is rename_no_replace. Where the rename is
/// refused because the two paths lie on different volumes, a regular file is copied
/// into a temporary in the destination folder (contents, permission bits and times),
/// flushed to disk, given its final name without replacing anything, and only then is
/// the source deleted. If the source cannot be deleted, the copy is removed again, so
/// exactly one copy of the file is left whatever happens.
///
/// Returns an empty error_code on success. On failure the source is untouched and
/// nothing is left at `to`; the code tells why, with the same kinds as
/// rename_no_replace: std::errc::file_exists when the target exists (or appeared),
/// std::errc::cross_device_link for an entry that cannot be copied across volumes
/// (a folder, a link, a device), otherwise the system's error.
/// Blocking, thread-agnostic, no cancel point inside: a large file is copied whole.
std::error_code move_file_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;

} // namespace brisolt
