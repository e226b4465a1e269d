#include "engine/platform/file_move.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "engine/platform/file_move_hook.h"
#include "engine/platform/no_replace_rename.h"
#include "engine/platform/posix/file_copy.h"
#include "engine/platform/posix/partial_files.h"
#include "engine/platform/posix/unique_fd.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

std::atomic<MoveCopiedHook> copied_hook{nullptr};

std::error_code error_from(int error) noexcept
{
    return {error, std::generic_category()};
}

bool same_time(const struct timespec& a, const struct timespec& b) noexcept
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool same_file(const struct stat& a, const struct stat& b) noexcept
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/// Whether the file still holds what was copied: the size and modification time seen
/// before copying, and with `and_change_time` the change time too (the claim itself, a
/// rename, changes that one).
bool unchanged(const struct stat& before, const struct stat& now, bool and_change_time) noexcept
{
    return now.st_size == before.st_size && same_time(now.st_mtim, before.st_mtim) &&
           (!and_change_time || same_time(now.st_ctim, before.st_ctim));
}

fs::path folder_of(const fs::path& path)
{
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

void copy_made(const fs::path& from) noexcept
{
    if (const MoveCopiedHook hook = copied_hook.load())
        hook(from);
}

/// Renames the source aside in its own folder without replacing; on success `claimed`
/// holds its new name.
std::error_code claim(const fs::path& from, fs::path& claimed) noexcept
{
    try {
        for (int attempt = 0;; ++attempt) {
            claimed = folder_of(from) / hidden_name(from.filename().native(), "moving");
            const std::error_code error = rename_no_replace(from, claimed);
            if (error != std::errc::file_exists || attempt == 7)
                return error;
        }
    } catch (...) {
        return error_from(ENOMEM);
    }
}

/// Removes the source `from` once its copy stands at its final name, but only when it is
/// still the file that was copied: `before` describes it as it was before copying, `opened` the
/// descriptor the copy was read from (-1 for a link). The source is claimed first, so
/// that nothing saved over its name in the meantime can be removed in its place; a
/// claimed file that is not the one copied, or was written to, is put back.
std::error_code remove_source(const fs::path& from, const struct stat& before, int opened) noexcept
{
    struct stat now
    {
    };
    if (opened >= 0 && (::fstat(opened, &now) != 0 || !unchanged(before, now, true)))
        return MoveError::SOURCE_CHANGED;
    fs::path claimed;
    if (const std::error_code error = claim(from, claimed))
        return error == std::errc::no_such_file_or_directory ? make_error_code(MoveError::SOURCE_CHANGED) : error;
    const bool same = ::lstat(claimed.c_str(), &now) == 0 && same_file(now, before) &&
                      (opened < 0 || (::fstat(opened, &now) == 0 && unchanged(before, now, false)));
    if (same && ::unlink(claimed.c_str()) == 0)
        return {};
    const std::error_code error = same ? error_from(errno) : make_error_code(MoveError::SOURCE_CHANGED);
    // Without replacing: should yet another file have taken the name meanwhile, the
    // claimed one keeps its hidden name rather than take that one's place.
    rename_no_replace(claimed, from);
    return error;
}

/// Removes the copy at `to` again, if it is still the one this move made (`copy`), so
/// that the source stays the only copy.
void take_back(const fs::path& to, const struct stat& copy, PartialFolder& folder) noexcept
{
    struct stat now
    {
    };
    if (::lstat(to.c_str(), &now) == 0 && same_file(now, copy))
        ::unlink(to.c_str());
    folder.sync();
}

/// Makes the copy durable under its final name, then removes the source; on any failure
/// the copy goes again.
std::error_code settle(const fs::path& from, const struct stat& before, int opened, const fs::path& to,
                       const struct stat& copy, PartialFolder& folder) noexcept
{
    std::error_code error;
    if (const int failed = folder.sync())
        error = error_from(failed);
    else
        error = remove_source(from, before, opened);
    if (error)
        take_back(to, copy, folder);
    return error;
}

/// The target text of the link `from`, which lstat described as `link`.
int read_link(const fs::path& from, const struct stat& link, std::string& target) noexcept
{
    try {
        // st_size is the length of the text, or 0 where the file system does not tell.
        for (std::size_t room = static_cast<std::size_t>(link.st_size) + 1;; room *= 2) {
            target.resize(room);
            const ssize_t got = ::readlink(from.c_str(), target.data(), room);
            if (got < 0)
                return errno;
            if (static_cast<std::size_t>(got) < room) {
                target.resize(static_cast<std::size_t>(got));
                return 0;
            }
        }
    } catch (...) {
        return ENOMEM;
    }
}

std::error_code move_link(const fs::path& from, const fs::path& to)
{
    struct stat before
    {
    };
    if (::lstat(from.c_str(), &before) != 0)
        return error_from(errno);
    if (!S_ISLNK(before.st_mode))
        return error_from(EXDEV);
    std::string target;
    if (const int error = read_link(from, before, target))
        return error_from(error);
    PartialFolder folder(folder_of(to));
    if (folder.error())
        return error_from(folder.error());
    struct stat copy
    {
    };
    if (const std::error_code error = folder.place_link(target, before, to, copy))
        return error;
    copy_made(from);
    return settle(from, before, -1, to, copy, folder);
}

/// Throws only std::bad_alloc.
std::error_code move_across(const fs::path& from, const fs::path& to)
{
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused just below.
    UniqueFd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in.valid())
        return errno == ELOOP ? move_link(from, to) : error_from(errno);
    struct stat before
    {
    };
    if (::fstat(in.get(), &before) != 0)
        return error_from(errno);
    if (!S_ISREG(before.st_mode))
        return error_from(EXDEV);
    ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);

    PartialFolder folder(folder_of(to));
    if (folder.error())
        return error_from(folder.error());
    PartialFile partial; // removed again when it goes, unless placed
    if (const int error = folder.create_file(to.filename().native(), partial))
        return error_from(error);
    struct stat copy
    {
    };
    if (const int error = copy_regular_file(in.get(), before, partial.file()))
        return error_from(error);
    if (const int error = partial.describe(copy))
        return error_from(error);
    copy_made(from);
    if (const std::error_code error = rename_no_replace(partial.path(), to))
        return error;
    partial.placed();
    return settle(from, before, in.get(), to, copy, folder);
}

} // namespace

MoveCopiedHook set_move_copied_hook(MoveCopiedHook hook) noexcept
{
    return copied_hook.exchange(hook);
}

std::error_code move_file_no_replace(const fs::path& from, const fs::path& to) noexcept
{
    const std::error_code renamed = rename_no_replace(from, to);
    if (renamed != std::errc::cross_device_link)
        return renamed;
    try {
        return move_across(from, to);
    } catch (...) {
        return error_from(ENOMEM);
    }
}

} // namespace brisolt
