#pragma once

#include <cerrno>
#include <fcntl.h>

#include "engine/platform/posix/unique_fd.h"

namespace brisolt {

/// A path longer than the system takes in one call (PATH_MAX bytes, NUL included), split
/// for the *at() calls: `folder` is the folder reached by every piece of the path but the
/// last, and `rest` (a suffix of the path's own text, shorter than PATH_MAX) is looked up
/// relative to it. A call on (`folder`, `rest`) reaches what the same call on the whole
/// path would reach if the system had no such limit. `folder` is not open when the path
/// could not be split (errno says why). For the platform sources only.
struct PathTail
{
    UniqueFd folder;
    const char* rest = nullptr;
};

/// Resolves `path` (relative to the folder `base`, or AT_FDCWD; an absolute path ignores
/// it) down to its last piece shorter than PATH_MAX. The path is cut only between
/// components, and each piece but the last is opened as a folder (links followed, for
/// lookups only), so links in the middle of the path and ".." resolve as in one call on
/// the whole path, with the same permission checks. Holds at most two folders open at a
/// time. A path shorter than PATH_MAX cannot be split: it fails with ENAMETOOLONG (one of
/// its names is too long), and so does a path with a run of PATH_MAX bytes without a
/// separator.
PathTail split_long_path(int base, const char* path) noexcept;

/// The retry of call_at_any_length, kept out of line: the callers sit on the scans' hot
/// paths, where a path of ordinary length makes the first call only.
template <typename Call>
[[gnu::cold, gnu::noinline]] int call_on_split_path(int base, const char* path, const Call& call) noexcept
{
    PathTail tail = split_long_path(base, path);
    if (!tail.folder.valid())
        return -1;
    const int result = call(tail.folder.get(), tail.rest);
    const int error = errno; // closing the split folder must not change the call's error
    tail.folder.reset();
    errno = error;
    return result;
}

/// Runs `call(at, path)` (an *at() call returning a negative value on failure, with errno
/// set) on `path` relative to `base`. Only when the system refuses the path as too long is
/// it split (split_long_path) and the call made again on the split path; a path of
/// ordinary length costs no more than the call itself. errno is that of the last call.
template <typename Call> int call_at_any_length(int base, const char* path, const Call& call) noexcept
{
    const int result = call(base, path);
    if (result >= 0 || errno != ENAMETOOLONG)
        return result;
    return call_on_split_path(base, path, call);
}

/// openat() for a path of any length (see call_at_any_length).
inline int open_at_any_length(int base, const char* path, int flags, mode_t mode = 0) noexcept
{
    return call_at_any_length(base, path,
                              [flags, mode](int at, const char* name) { return ::openat(at, name, flags, mode); });
}

} // namespace brisolt
