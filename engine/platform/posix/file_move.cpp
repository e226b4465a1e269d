#include "engine/platform/file_move.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "engine/platform/no_replace_rename.h"
#include "engine/platform/posix/unique_fd.h"

#include <sys/random.h>
#include <sys/sendfile.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

constexpr std::size_t MAX_NAME_BYTES = 255;
constexpr std::size_t COPY_CHUNK = std::size_t{1} << 26; // per system call; the kernel may do less
constexpr std::size_t BUFFER_SIZE = std::size_t{1} << 17;

std::error_code error_from(int error) noexcept
{
    return {error, std::generic_category()};
}

bool copy_method_refused(int error) noexcept
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP ||
           error == EBADF || error == EPERM;
}

/// Plain read/write from the current positions to the end of `in`.
int copy_by_buffer(int in, int out) noexcept
{
    static thread_local char buffer[BUFFER_SIZE];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += put;
        }
    }
}

/// Copies the rest of `in` to `out`, both at their current positions: copy_file_range
/// first (refused between file systems on recent kernels), then sendfile, then
/// read/write. Each method carries on from where the one before stopped.
int copy_contents(int in, int out) noexcept
{
    bool use_range = true;
    bool use_sendfile = true;
    for (;;) {
        ssize_t got;
        if (use_range)
            got = ::copy_file_range(in, nullptr, out, nullptr, COPY_CHUNK, 0);
        else if (use_sendfile)
            got = ::sendfile(out, in, nullptr, COPY_CHUNK);
        else
            return copy_by_buffer(in, out);
        if (got == 0)
            return 0;
        if (got > 0)
            continue;
        const int error = errno;
        if (error == EINTR)
            continue;
        if (!copy_method_refused(error))
            return error;
        (use_range ? use_range : use_sendfile) = false;
    }
}

/// ".<name>.partial-<16 hex digits>", the name cut so that the whole fits in one component.
std::string temporary_name(const std::string& name)
{
    static std::atomic<std::uint64_t> fallback{0};
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random))
        random = (static_cast<std::uint64_t>(::getpid()) << 32) + fallback.fetch_add(1) * 0x9E3779B97F4A7C15ull;
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string tail = ".partial-";
    for (int shift = 60; shift >= 0; shift -= 4)
        tail += DIGITS[(random >> shift) & 0xF];
    const std::size_t room = MAX_NAME_BYTES - 1 - tail.size();
    return "." + name.substr(0, room) + tail;
}

/// Creates the temporary next to `to`; retries a few times on the unlikely clash.
int create_temporary(const fs::path& folder, const fs::path& to, fs::path& temporary, UniqueFd& out) noexcept
{
    try {
        for (int attempt = 0; attempt < 8; ++attempt) {
            temporary = folder / temporary_name(to.filename().native());
            const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                out.reset(fd);
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    } catch (...) {
        return ENOMEM;
    }
}

/// Gives the copy the source's owner (where allowed), permission bits and times, then
/// flushes and closes it. Ownership is best effort: only a privileged mover may keep
/// it; otherwise the copy belongs to the mover.
int finish_copy(UniqueFd& out, const struct stat& source) noexcept
{
    [[maybe_unused]] const int owner_kept = ::fchown(out.get(), source.st_uid, source.st_gid);
    // File systems without permission bits (exFAT, FAT) refuse or ignore them.
    if (::fchmod(out.get(), source.st_mode & 07777) != 0 && errno != EPERM && errno != EOPNOTSUPP)
        return errno;
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    if (::futimens(out.get(), times) != 0)
        return errno;
    if (::fsync(out.get()) != 0 && errno != EINVAL)
        return errno;
    return out.close();
}

/// Flushes the folder entry; some file systems cannot sync a folder and say EINVAL.
int sync_folder(const fs::path& folder) noexcept
{
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return errno;
    if (::fsync(dir.get()) != 0 && errno != EINVAL && errno != EROFS)
        return errno;
    return 0;
}

std::error_code copy_then_delete(const fs::path& from, const fs::path& to) noexcept
{
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused just below.
    UniqueFd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in.valid())
        return errno == ELOOP ? error_from(EXDEV) : error_from(errno);
    struct stat source
    {
    };
    if (::fstat(in.get(), &source) != 0)
        return error_from(errno);
    if (!S_ISREG(source.st_mode))
        return error_from(EXDEV);
    ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);

    const fs::path folder = to.has_parent_path() ? to.parent_path() : fs::path(".");
    fs::path temporary;
    UniqueFd out;
    if (const int error = create_temporary(folder, to, temporary, out))
        return error_from(error);
    int error = copy_contents(in.get(), out.get());
    if (error == 0)
        error = finish_copy(out, source);
    std::error_code claimed;
    if (error == 0)
        claimed = rename_no_replace(temporary, to);
    if (error != 0 || claimed) {
        ::unlink(temporary.c_str());
        return error != 0 ? error_from(error) : claimed;
    }
    if ((error = sync_folder(folder)) == 0 && ::unlink(from.c_str()) == 0)
        return {};
    // The source stays (or the copy is not safely on disk): take the copy back so that
    // exactly one copy remains.
    if (error == 0)
        error = errno;
    ::unlink(to.c_str());
    sync_folder(folder);
    return error_from(error);
}

} // namespace

std::error_code move_file_no_replace(const fs::path& from, const fs::path& to) noexcept
{
    const std::error_code renamed = rename_no_replace(from, to);
    if (renamed != std::errc::cross_device_link)
        return renamed;
    return copy_then_delete(from, to);
}

} // namespace brisolt
