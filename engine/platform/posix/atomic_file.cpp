#include "engine/platform/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <unistd.h>

#include "engine/platform/posix/unique_fd.h"

#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/uio.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

constexpr int MAX_LINKS = 40;
constexpr std::size_t MAX_NAME_BYTES = 255;

std::error_code error_from(int error) noexcept
{
    return {error, std::generic_category()};
}

std::string random_hex()
{
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random))
        random = (static_cast<std::uint64_t>(::getpid()) << 32) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    for (int shift = 60; shift >= 0; shift -= 4)
        text += DIGITS[(random >> shift) & 0xF];
    return text;
}

/// ".<name>.tmp-<16 hex digits>", the name cut so that the whole fits in one component.
std::string temporary_name(const std::string& name)
{
    const std::string tail = ".tmp-" + random_hex();
    return "." + name.substr(0, MAX_NAME_BYTES - 1 - tail.size()) + tail;
}

/// Creates the temporary exclusively; a name clash only means another draw.
int create_temporary(const fs::path& folder, const fs::path& target, fs::path& temporary) noexcept
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = folder / temporary_name(target.filename().native());
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

/// Writes every byte of the pieces, in order, however short the system's writes are.
int write_all(int fd, const std::vector<std::string_view>& pieces) noexcept
{
    std::vector<iovec> rest;
    rest.reserve(pieces.size());
    for (const auto piece : pieces) {
        if (!piece.empty())
            rest.push_back({const_cast<char*>(piece.data()), piece.size()});
    }
    std::size_t index = 0;
    while (index < rest.size()) {
        const int count = static_cast<int>(std::min<std::size_t>(rest.size() - index, IOV_MAX));
        const ssize_t put = ::writev(fd, &rest[index], count);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        auto done = static_cast<std::size_t>(put);
        for (; index < rest.size() && done >= rest[index].iov_len; ++index)
            done -= rest[index].iov_len;
        if (done > 0) {
            rest[index].iov_base = static_cast<char*>(rest[index].iov_base) + done;
            rest[index].iov_len -= done;
        }
    }
    return 0;
}

/// Gives the temporary the permission bits of the file it replaces; a new file keeps
/// the default that the creation mask allowed.
int keep_permissions(int fd, const fs::path& target) noexcept
{
    struct stat info
    {
    };
    if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return ::fchmod(fd, info.st_mode & 07777) == 0 ? 0 : errno;
}

/// Writes the content into the temporary `fd`: 0, or the system's error.
using Filler = std::function<int(int fd)>;

int fill_temporary(int fd, const fs::path& target, const Filler& fill) noexcept
{
    if (const int error = keep_permissions(fd, target))
        return error;
    if (const int error = fill(fd))
        return error;
    return ::fsync(fd) == 0 ? 0 : errno;
}

/// Makes the rename durable. Best effort: the new content is in place by now, and a
/// few file systems refuse to flush a folder.
void sync_folder(const fs::path& folder) noexcept
{
    const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get());
}

std::error_code replace_with_temporary(const fs::path& folder, const fs::path& target, const Filler& fill)
{
    fs::path temporary;
    UniqueFd out(create_temporary(folder, target, temporary));
    if (!out.valid())
        return error_from(errno);
    int error = fill_temporary(out.get(), target, fill);
    const int close_error = out.close();
    if (error == 0)
        error = close_error;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error_from(error);
    }
    sync_folder(folder);
    return {};
}

} // namespace

fs::path resolve_symlinks(const fs::path& path, std::error_code& error)
{
    error.clear();
    fs::path current = path;
    for (int hops = 0; fs::is_symlink(fs::symlink_status(current, error)); ++hops) {
        if (hops == MAX_LINKS) {
            error = error_from(ELOOP);
            return path;
        }
        const fs::path target = fs::read_symlink(current, error);
        if (error)
            return path;
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    error.clear(); // a missing entry ends the chain; that is no error
    return current;
}

std::error_code write_file_atomically(const fs::path& path, std::string_view bytes) noexcept
{
    try {
        return write_file_atomically(path, std::vector<std::string_view>{bytes});
    } catch (const std::bad_alloc&) {
        return std::make_error_code(std::errc::not_enough_memory);
    }
}

namespace {

std::error_code write_through(const fs::path& path, const Filler& fill) noexcept
{
    try {
        std::error_code error;
        const fs::path target = resolve_symlinks(path, error);
        if (error)
            return error;
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        fs::create_directories(folder, error);
        if (error)
            return error;
        return replace_with_temporary(folder, target, fill);
    } catch (const std::bad_alloc&) {
        return std::make_error_code(std::errc::not_enough_memory);
    }
}

} // namespace

std::error_code write_file_atomically(const fs::path& path, const std::vector<std::string_view>& pieces) noexcept
{
    return write_through(path, [&pieces](int fd) { return write_all(fd, pieces); });
}

std::error_code write_file_atomically(const fs::path& path, const ContentFiller& fill) noexcept
{
    return write_through(path, [&fill](int fd) {
        int error = 0;
        const auto append = [fd, &error](std::string_view bytes) {
            if (error == 0)
                error = write_all(fd, {bytes});
            return error == 0;
        };
        bool whole = false;
        try {
            whole = fill(append);
        } catch (const std::bad_alloc&) {
            return ENOMEM;
        }
        return error != 0 ? error : whole ? 0 : ECANCELED;
    });
}

} // namespace brisolt

// Leftover temporaries, stamps, bounded reading and the lock of a shared small file.
namespace brisolt {
namespace {

constexpr std::size_t RANDOM_DIGITS = 16; // of random_hex()

/// What every temporary_name(name) starts with.
std::string temporary_prefix(const std::string& name)
{
    const std::size_t tail = 5 + RANDOM_DIGITS; // ".tmp-" and the digits
    return "." + name.substr(0, MAX_NAME_BYTES - 1 - tail) + ".tmp-";
}

bool is_lower_hex(std::string_view text)
{
    return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::int64_t nanoseconds(const timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileStamp stamp_of(const struct stat& info)
{
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::int64_t>(info.st_size), nanoseconds(info.st_mtim)};
}

/// Reads up to `size` bytes of `fd` into `out`; fewer when the file ends first.
int read_up_to(int fd, std::size_t size, std::string& out)
{
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, out.data() + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    out.resize(done);
    return 0;
}

SmallFile failed_with(int error)
{
    SmallFile file;
    file.status = SmallFileStatus::failed;
    file.error = error_from(error);
    return file;
}

/// Sorts a look at a path (stat or fstat) into a status; `read` for a regular file that fits.
SmallFileStatus status_of(const struct stat& info, std::uint64_t max_bytes)
{
    if (!S_ISREG(info.st_mode))
        return SmallFileStatus::not_regular;
    if (static_cast<std::uint64_t>(info.st_size) > max_bytes)
        return SmallFileStatus::too_large;
    return SmallFileStatus::read;
}

SmallFile read_opened(int fd, std::uint64_t max_bytes)
{
    SmallFile file;
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        return failed_with(errno);
    file.status = status_of(info, max_bytes);
    if (file.status == SmallFileStatus::not_regular)
        return file;
    file.stamp = stamp_of(info);
    if (file.status != SmallFileStatus::read)
        return file;
    if (const int error = read_up_to(fd, static_cast<std::size_t>(info.st_size), file.bytes))
        return failed_with(error);
    return file;
}

} // namespace

std::size_t remove_atomic_temporaries(const fs::path& path) noexcept
{
    try {
        std::error_code error;
        const fs::path target = resolve_symlinks(path, error);
        if (error)
            return 0;
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        const std::string prefix = temporary_prefix(target.filename().native());
        DIR* listing = ::opendir(folder.c_str());
        if (listing == nullptr)
            return 0;
        std::size_t removed = 0;
        while (const dirent* entry = ::readdir(listing)) {
            const std::string_view name(entry->d_name);
            if (name.size() != prefix.size() + RANDOM_DIGITS || name.substr(0, prefix.size()) != prefix ||
                !is_lower_hex(name.substr(prefix.size())))
                continue;
            struct stat info
            {
            };
            if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
                ::unlinkat(::dirfd(listing), entry->d_name, 0) == 0)
                ++removed;
        }
        ::closedir(listing);
        return removed;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

std::optional<FileStamp> regular_file_stamp(const fs::path& path) noexcept
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return stamp_of(info);
}

SmallFile read_regular_file(const fs::path& path, std::uint64_t max_bytes) noexcept
{
    try {
        // A look first, so that a device is never opened at all; the descriptor is
        // checked again, for what may have been swapped in between.
        struct stat info
        {
        };
        if (::stat(path.c_str(), &info) != 0)
            return errno == ENOENT || errno == ENOTDIR ? SmallFile{} : failed_with(errno);
        if (status_of(info, max_bytes) == SmallFileStatus::not_regular) {
            SmallFile file;
            file.status = SmallFileStatus::not_regular;
            return file;
        }
        const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd.valid())
            return errno == ENOENT || errno == ENOTDIR ? SmallFile{} : failed_with(errno);
        return read_opened(fd.get(), max_bytes);
    } catch (const std::bad_alloc&) {
        return failed_with(ENOMEM);
    }
}

FileLock::FileLock(const fs::path& lock_file, std::chrono::milliseconds patience) noexcept
{
    // The descriptor is only ever locked, never read or written: O_NONBLOCK keeps a named
    // pipe or a device put in the lock file's place from blocking the open.
    constexpr int FLAGS = O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    UniqueFd& fd = held_fd(_file);
    fd.reset(::open(lock_file.c_str(), O_RDWR | O_CREAT | FLAGS, 0666));
    if (!fd.valid() && errno == EACCES) // another user's lock file: reading is enough to lock it
        fd.reset(::open(lock_file.c_str(), O_RDONLY | FLAGS));
    if (!fd.valid())
        return;
    // Polled rather than blocking, so that a process that keeps the lock (stopped in a
    // debugger, or hung on a dead network share) costs a bounded wait.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
            _held = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return; // a file system that does not lock
        if (std::chrono::steady_clock::now() >= deadline) {
            _timed_out = true;
            return;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

FileLock::~FileLock() = default; // closing the lock file releases the lock

} // namespace brisolt
