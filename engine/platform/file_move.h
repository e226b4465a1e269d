#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>

namespace brisolt {

/// Why a move failed where the system reported no error.
enum class MoveError
{
    /// The source was replaced, written to, cut short or removed while it was being
    /// copied to another volume: the copy was not the file any more, so it was removed
    /// and the source was left as it now is.
    SOURCE_CHANGED = 1,
};

/// The category of MoveError codes; message() is the per-file text ("changed while being moved").
inline const std::error_category& move_error_category() noexcept
{
    class Category final : public std::error_category
    {
    public:
        const char* name() const noexcept override { return "brisolt.move"; }
        std::string message(int) const override { return "changed while being moved"; }
    };
    static const Category category;
    return category;
}

inline std::error_code make_error_code(MoveError error) noexcept
{
    return {static_cast<int>(error), move_error_category()};
}

/// Moves the file `from` to `to` (a platform seam) and never replaces an entry that
/// exists at `to`. Within one volume this is one rename_no_replace.
///
/// Where the rename is refused because the two paths lie on different volumes:
/// - a regular file is copied into a temporary ".<name>.partial-<16 hex digits>" in the
///   destination folder: its contents with their holes, its user extended attributes
///   and ACLs where the destination keeps them (a destination that refuses one is not
///   a failure), owner (where allowed), permission bits and times. The temporary is
///   flushed to disk and given its final name without replacing anything. The
///   temporary is held under an advisory lock (flock) while it exists, and a move
///   into a folder first removes the temporaries of killed moves it finds there (ones
///   whose lock is free), never one being written (a long run of moves into one
///   folder looks at most every two seconds);
/// - a symbolic link is made anew as a link with the same target text;
/// - then the source is claimed (renamed aside in its folder without replacing) and
///   removed only when it is still the very file that was copied, with the size,
///   modification and change times seen before copying. A source that was replaced or
///   written to meanwhile is put back, the copy is removed and the move fails with
///   MoveError::SOURCE_CHANGED. If the source cannot be removed, the copy is removed.
/// So exactly one copy of the file is left whatever happens, and it is the newest.
///
/// Returns an empty error_code on success. On failure the source is where it was and
/// nothing of ours is left at `to`; the code tells why, with the same kinds as
/// rename_no_replace: std::errc::file_exists when the target exists (or appeared),
/// std::errc::cross_device_link for an entry that cannot be moved across volumes (a
/// folder, a device, a FIFO), MoveError::SOURCE_CHANGED as above, otherwise the
/// system's error.
/// Blocking, thread-safe, no cancel point inside: a large file is copied whole.
std::error_code move_file_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;

} // namespace brisolt

namespace std {
template <> struct is_error_code_enum<brisolt::MoveError> : true_type
{
};
} // namespace std
