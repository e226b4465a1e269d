#include "engine/platform/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <new>
#include <string>

#include <climits>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "engine/platform/posix/unique_fd.h"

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
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return ::fchmod(fd, info.st_mode & 07777) == 0 ? 0 : errno;
}

int fill_temporary(int fd, const fs::path& target, const std::vector<std::string_view>& pieces) noexcept
{
    if (const int error = keep_permissions(fd, target))
        return error;
    if (const int error = write_all(fd, pieces))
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

std::error_code replace_with_temporary(const fs::path& folder, const fs::path& target,
                                       const std::vector<std::string_view>& pieces)
{
    fs::path temporary;
    UniqueFd out(create_temporary(folder, target, temporary));
    if (!out.valid())
        return error_from(errno);
    int error = fill_temporary(out.get(), target, pieces);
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

std::error_code write_file_atomically(const fs::path& path, const std::vector<std::string_view>& pieces) noexcept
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
        return replace_with_temporary(folder, target, pieces);
    } catch (const std::bad_alloc&) {
        return std::make_error_code(std::errc::not_enough_memory);
    }
}

} // namespace brisolt
