#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace brisolt {

// Crash-safe rewriting of a small file (a platform seam). Blocking, thread-agnostic;
// callers serialise writes to one file themselves.

/// Follows `path` while it names a symbolic link and returns where the chain ends (an
/// entry that need not exist). A relative link target counts from the link's folder.
/// Sets `error` (and returns `path`) for a chain longer than 40 links or an unreadable link.
std::filesystem::path resolve_symlinks(const std::filesystem::path& path, std::error_code& error);

/// Replaces the whole content of the file at `path` with `bytes`, so that the file holds
/// either its old content or the new content in full, whatever fails or crashes:
/// 1. a symbolic link is followed to its target, so the link stays a link;
/// 2. missing folders of the target are created;
/// 3. the bytes go to a new ".<name>.tmp-<random>" in the target's folder, created
///    exclusively, which gets the old file's permission bits, is flushed to disk and
///    closed with its result checked;
/// 4. the temporary is renamed over the target and the folder is flushed.
/// Returns an empty error_code on success. On failure the temporary is removed, the old
/// file is untouched, and the code is the system's error.
std::error_code write_file_atomically(const std::filesystem::path& path, std::string_view bytes) noexcept;

/// The same for content given as pieces that follow one another; they are written as
/// they are, without being joined first.
std::error_code write_file_atomically(const std::filesystem::path& path,
                                      const std::vector<std::string_view>& pieces) noexcept;

} // namespace brisolt
