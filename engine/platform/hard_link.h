#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>

#include "engine/core/cancel_flag.h"

namespace brisolt {

/// Why a copy was not made a hard link of its kept file, or a link not made a copy again,
/// where the system reported no error.
enum class LinkError
{
    OTHER_VOLUME = 1, ///< "On another volume than the kept file": a link cannot cross volumes
    SAME_FILE,        ///< "Already the same file as the kept one": nothing to do
    CONTENT_DIFFERS,  ///< "Not the same content as the kept file any more"
    CHANGED,          ///< "Changed while being linked": a file was replaced or written to meanwhile
    NOT_LINKED,       ///< "No longer a link to the kept file"
};

/// The category of LinkError codes; message() gives the texts listed above.
const std::error_category& link_error_category() noexcept;

std::error_code make_error_code(LinkError error) noexcept;

/// Makes `copy` another name of the file `kept` (a platform seam), so that the bytes they
/// both hold are stored once.
///
/// Both must be regular files themselves (a symbolic link is refused, not followed) on one
/// volume, and different files (LinkError::SAME_FILE when they are one already). Right
/// before anything changes their bytes are compared in full (LinkError::CONTENT_DIFFERS
/// when they differ: a copy edited since it was found is never lost); `cancel` is tested
/// between reads and a set flag gives std::errc::operation_canceled. Then a new link to
/// `kept` is made under a hidden temporary name in the copy's folder and renamed over
/// `copy`, so that the path `copy` names a file at every moment. That rename replaces
/// on purpose, and only once both files are seen to be the very ones compared, unchanged
/// (LinkError::CHANGED otherwise). On any failure the temporary name is removed and `copy`
/// is left as it was; a folder that refuses new entries gives the system's error
/// (permission denied, read-only file system). The data of `kept` is never written.
/// Returns an empty error_code on success. Blocking, thread-safe.
std::error_code link_over_copy(const std::filesystem::path& copy, const std::filesystem::path& kept,
                               const CancelFlag& cancel) noexcept;

/// Gives `path`, a hard link of the file `kept`, bytes of its own again (a platform seam):
/// only while both still lead to one and the same regular file (LinkError::NOT_LINKED
/// otherwise, also when either is missing). The data is copied into a temporary in the
/// same folder, with the permission bits, times and extended attributes of the file, then
/// renamed over `path`, which so names a file at every moment; `kept` is untouched. A file
/// written to during the copy gives LinkError::CHANGED. On any failure the temporary is
/// removed and `path` is left as it was. Returns an empty error_code on success. Blocking,
/// thread-safe, no cancel point inside.
std::error_code copy_out_of_link(const std::filesystem::path& path, const std::filesystem::path& kept) noexcept;

} // namespace brisolt

template <> struct std::is_error_code_enum<brisolt::LinkError> : std::true_type
{
};
