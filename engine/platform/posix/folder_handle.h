#pragma once

#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <utility>

#include "engine/platform/entry_size.h"
#include "engine/platform/file_identity.h"
#include "engine/platform/posix/long_path.h"
#include "engine/platform/posix/unique_fd.h"

#include <sys/stat.h>

namespace brisolt {

/// What a folder is opened for.
enum class FolderAccess
{
    LOOKUP, ///< only to look names up in: needs no read permission on the folder
    LIST,   ///< also to read it (its entries, its file system)
};

/// One open folder and lookups of names relative to it (a helper of the POSIX platform
/// sources). A lookup through the handle is allowed exactly when one through the full
/// path would be, and spares the system the walk down the whole path. The handle keeps
/// the folder it opened: if that folder is moved or replaced, lookups still go to it.
/// When opening fails the handle holds nothing and every lookup of a name through it
/// fails. (As with any *at() call, an absolute path ignores the folder.)
/// Paths of any length are taken: one that the system refuses as longer than PATH_MAX is
/// looked up again a piece at a time (call_at_any_length), so entries deep in a tree are
/// reached as well. Lookups allocate nothing and are inline: they sit on the scans' hot
/// paths, where a path of ordinary length costs one system call as before.
/// Move-only; closes its folder when it goes.
class FolderHandle
{
public:
    FolderHandle() noexcept = default;

    /// Opens the folder `path` (whole, or relative to the working folder). With
    /// `follow_link` false a symbolic link at `path` itself is not followed, and the open
    /// fails: "is it a link?" is part of the open itself, so a folder swapped for a link
    /// between listing and entering is still not entered.
    static FolderHandle open(const char* path, FolderAccess access, bool follow_link = true) noexcept
    {
        return FolderHandle(UniqueFd(open_at_any_length(AT_FDCWD, path, _flags(access, follow_link))));
    }

    /// The working folder, not opened and never closed: lookups through it take whole paths
    /// (or paths relative to the working folder), for callers that hold no folder.
    static FolderHandle working_folder() noexcept { return FolderHandle(UniqueFd(AT_FDCWD)); }

    /// Whether the handle leads to a folder; false when opening failed.
    bool is_open() const noexcept { return _fd.valid() || _fd.get() == AT_FDCWD; }

    /// The folder's descriptor, for platform sources that read the folder or ask about its
    /// file system; it stays owned by the handle.
    int descriptor() const noexcept { return _fd.get(); }

    /// Opens `path` relative to this folder (one name or several) as open() would open it.
    FolderHandle open_folder(const char* path, FolderAccess access, bool follow_link = true) const noexcept
    {
        return FolderHandle(UniqueFd(open_at_any_length(_fd.get(), path, _flags(access, follow_link))));
    }

    /// One stat of the entry `name`; with `follow_links` a link is judged by its target.
    /// False when the system refuses (missing, broken link followed, no permission).
    bool stat(const char* name, bool follow_links, struct stat& info) const noexcept
    {
        const int flags = follow_links ? 0 : AT_SYMLINK_NOFOLLOW;
        return call_at_any_length(_fd.get(), name, [&info, flags](int at, const char* rest) {
                   return ::fstatat(at, rest, &info, flags);
               }) == 0;
    }

    /// Size, kind and identity of what `name` leads to (links followed); nullopt when the
    /// system refuses.
    std::optional<EntryStat> measure(const char* name) const noexcept
    {
        struct stat info;
        bool through_link = false;
        if (!_stat_target(name, info, through_link))
            return std::nullopt;
        EntryStat entry;
        entry.size = static_cast<std::int64_t>(info.st_size);
        entry.allocated = static_cast<std::int64_t>(info.st_blocks) * 512;
        entry.is_regular = S_ISREG(info.st_mode);
        entry.identity = _identity_of(info);
        entry.link_count = static_cast<std::uint64_t>(info.st_nlink);
        entry.through_link = through_link;
        entry.modified_ns = _nanoseconds(info.st_mtim);
        entry.changed_ns = _nanoseconds(info.st_ctim);
        return entry;
    }

    /// Identity (device and inode), size and kind of the file `name` leads to (links
    /// followed); nullopt when the system refuses.
    std::optional<IdentifiedFile> identify(const char* name) const noexcept
    {
        struct stat info;
        bool through_link = false;
        if (!_stat_target(name, info, through_link))
            return std::nullopt;
        IdentifiedFile file;
        file.identity = _identity_of(info);
        file.size = static_cast<std::int64_t>(info.st_size);
        file.is_regular = S_ISREG(info.st_mode);
        file.link_count = static_cast<std::uint64_t>(info.st_nlink);
        file.through_link = through_link;
        return file;
    }

    /// Whether something exists at `name`, links followed (a broken link is absent); any
    /// error counts as absent. An existence test needs no attributes: faccessat skips
    /// filling a stat record.
    bool present(const char* name) const noexcept
    {
        return call_at_any_length(_fd.get(), name, [](int at, const char* rest) {
                   return ::faccessat(at, rest, F_OK, AT_EACCESS);
               }) == 0;
    }

private:
    explicit FolderHandle(UniqueFd fd) noexcept : _fd(std::move(fd)) {}

    static std::int64_t _nanoseconds(const struct timespec& time) noexcept
    {
        return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + static_cast<std::int64_t>(time.tv_nsec);
    }

    static FileIdentity _identity_of(const struct stat& info) noexcept
    {
        return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    }

    /// The stat of what `name` leads to, and whether `name` is a symbolic link. The entry
    /// itself is asked first, so that only a link costs a second query: whether a file
    /// was reached through a link comes free for every file that was not.
    bool _stat_target(const char* name, struct stat& info, bool& through_link) const noexcept
    {
        if (!stat(name, false, info))
            return false;
        through_link = S_ISLNK(info.st_mode);
        return !through_link || stat(name, true, info);
    }

    static int _flags(FolderAccess access, bool follow_link) noexcept
    {
        // O_PATH needs no read permission: a lookup relative to it is allowed exactly when
        // a lookup through the full path would be.
        const int how = access == FolderAccess::LOOKUP ? O_PATH : O_RDONLY | O_NONBLOCK;
        return how | O_DIRECTORY | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW);
    }

    UniqueFd _fd;
};

} // namespace brisolt
