#include "engine/platform/hard_link.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "engine/platform/posix/file_copy.h"
#include "engine/platform/posix/partial_files.h"
#include "engine/platform/posix/regular_file.h"
#include "engine/platform/posix/unique_fd.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

/// Bytes read from each file per step of the comparison.
constexpr std::size_t COMPARE_STEP = std::size_t{256} * 1024;
/// Hidden names tried for the new link before giving up.
constexpr int NAME_ATTEMPTS = 8;

class LinkErrorCategory final : public std::error_category
{
public:
    const char* name() const noexcept override { return "brisolt.link"; }

    std::string message(int code) const override
    {
        switch (static_cast<LinkError>(code)) {
        case LinkError::OTHER_VOLUME:
            return "On another volume than the kept file";
        case LinkError::SAME_FILE:
            return "Already the same file as the kept one";
        case LinkError::CONTENT_DIFFERS:
            return "Not the same content as the kept file any more";
        case LinkError::CHANGED:
            return "Changed while being linked";
        case LinkError::NOT_LINKED:
            break;
        }
        return "No longer a link to the kept file";
    }
};

std::error_code error_from(int error) noexcept
{
    return {error, std::generic_category()};
}

bool same_file(const struct stat& a, const struct stat& b) noexcept
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool same_time(const struct timespec& a, const struct timespec& b) noexcept
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

/// Whether nothing was written to the file since `before` was taken.
bool unwritten(const struct stat& before, const struct stat& now) noexcept
{
    return same_file(before, now) && now.st_size == before.st_size && same_time(now.st_mtim, before.st_mtim);
}

fs::path folder_of(const fs::path& path)
{
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

/// One of the two files, opened without following a link, with what fstat told of it.
struct OpenedFile
{
    UniqueFd fd;
    struct stat info
    {
    };
};

/// Opens `path` for reading when it is a regular file itself (a link is refused), and
/// checks that it is still the file `seen` described.
std::error_code open_seen(const fs::path& path, const struct stat& seen, OpenedFile& opened) noexcept
{
    opened.fd.reset(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened.fd.valid())
        return error_from(errno);
    if (::fstat(opened.fd.get(), &opened.info) != 0)
        return error_from(errno);
    if (!S_ISREG(opened.info.st_mode) || !same_file(opened.info, seen))
        return LinkError::CHANGED;
    ::fcntl(opened.fd.get(), F_SETFL, ::fcntl(opened.fd.get(), F_GETFL) & ~O_NONBLOCK);
    return {};
}

/// Reads up to `size` bytes at `offset`, looping over short reads; the count read (less
/// only at the end of the file), or -1 with errno set.
ssize_t read_at(int fd, unsigned char* buffer, std::size_t size, off_t offset) noexcept
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t step = ::pread(fd, buffer + got, size - got, offset + static_cast<off_t>(got));
        if (step < 0 && errno == EINTR)
            continue;
        if (step < 0)
            return -1;
        if (step == 0)
            break;
        got += static_cast<std::size_t>(step);
    }
    return static_cast<ssize_t>(got);
}

/// Compares the whole contents of two open files: empty when they are equal.
std::error_code compare_contents(int first, int second, const CancelFlag& cancel) noexcept
{
    const std::unique_ptr<unsigned char[]> buffers(new (std::nothrow) unsigned char[2 * COMPARE_STEP]);
    if (!buffers)
        return error_from(ENOMEM);
    unsigned char* const a = buffers.get();
    unsigned char* const b = a + COMPARE_STEP;
    for (off_t offset = 0;; offset += static_cast<off_t>(COMPARE_STEP)) {
        if (cancel.is_set())
            return std::make_error_code(std::errc::operation_canceled);
        const ssize_t got_a = read_at(first, a, COMPARE_STEP, offset);
        const ssize_t got_b = read_at(second, b, COMPARE_STEP, offset);
        if (got_a < 0 || got_b < 0)
            return error_from(errno);
        if (got_a != got_b || std::memcmp(a, b, static_cast<std::size_t>(got_a)) != 0)
            return LinkError::CONTENT_DIFFERS;
        if (got_a == 0)
            return {};
    }
}

/// Makes a new link to `kept` under a hidden name beside `copy`; on success `link` holds it.
std::error_code make_hidden_link(const fs::path& kept, const fs::path& copy, fs::path& link) noexcept
{
    try {
        for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
            link = folder_of(copy) / hidden_name(copy.filename().native(), "linking");
            if (::link(kept.c_str(), link.c_str()) == 0)
                return {};
            if (errno != EEXIST)
                return error_from(errno);
        }
        return error_from(EEXIST);
    } catch (...) {
        return error_from(ENOMEM);
    }
}

/// Flushes the entries of the folder of `path` to disk, where the file system can.
void sync_folder_of(const fs::path& path) noexcept
{
    try {
        const UniqueFd folder(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.valid())
            ::fsync(folder.get());
    } catch (...) {
    }
}

/// The first refusal of the pair as lstat sees it: kinds, volumes, sizes.
std::error_code refusal(const struct stat& copy, const struct stat& kept) noexcept
{
    if (const std::error_code refused = refusal_for_type(copy.st_mode))
        return refused;
    if (const std::error_code refused = refusal_for_type(kept.st_mode))
        return refused;
    if (same_file(copy, kept))
        return LinkError::SAME_FILE;
    if (copy.st_dev != kept.st_dev)
        return LinkError::OTHER_VOLUME;
    if (copy.st_size != kept.st_size)
        return LinkError::CONTENT_DIFFERS;
    return {};
}

/// Whether the paths still lead to the files compared, neither written to since.
bool still_as_compared(const fs::path& copy, const OpenedFile& copy_file, const OpenedFile& kept_file) noexcept
{
    struct stat now
    {
    };
    if (::lstat(copy.c_str(), &now) != 0 || !unwritten(copy_file.info, now))
        return false;
    if (::fstat(copy_file.fd.get(), &now) != 0 || !unwritten(copy_file.info, now))
        return false;
    return ::fstat(kept_file.fd.get(), &now) == 0 && unwritten(kept_file.info, now);
}

/// Renames the new link `link` over `copy` once everything is as compared.
std::error_code rename_over_copy(const fs::path& link, const fs::path& copy, const OpenedFile& copy_file,
                                 const OpenedFile& kept_file) noexcept
{
    struct stat made
    {
    };
    if (::lstat(link.c_str(), &made) != 0)
        return error_from(errno);
    if (!same_file(made, kept_file.info) || !still_as_compared(copy, copy_file, kept_file))
        return LinkError::CHANGED;
    // Replacing on purpose: `copy` holds the very bytes the link leads to, checked just above.
    if (::rename(link.c_str(), copy.c_str()) != 0)
        return error_from(errno);
    return {};
}

/// rename_over_copy; on failure the new link is removed again.
std::error_code place_link(const fs::path& link, const fs::path& copy, const OpenedFile& copy_file,
                           const OpenedFile& kept_file) noexcept
{
    if (const std::error_code error = rename_over_copy(link, copy, copy_file, kept_file)) {
        ::unlink(link.c_str());
        return error;
    }
    sync_folder_of(copy);
    return {};
}

} // namespace

const std::error_category& link_error_category() noexcept
{
    static const LinkErrorCategory category;
    return category;
}

std::error_code make_error_code(LinkError error) noexcept
{
    return {static_cast<int>(error), link_error_category()};
}

std::error_code link_over_copy(const fs::path& copy, const fs::path& kept, const CancelFlag& cancel) noexcept
{
    struct stat copy_seen
    {
    }, kept_seen{};
    if (::lstat(copy.c_str(), &copy_seen) != 0 || ::lstat(kept.c_str(), &kept_seen) != 0)
        return error_from(errno);
    if (const std::error_code refused = refusal(copy_seen, kept_seen))
        return refused;
    OpenedFile copy_file;
    OpenedFile kept_file;
    if (const std::error_code error = open_seen(copy, copy_seen, copy_file))
        return error;
    if (const std::error_code error = open_seen(kept, kept_seen, kept_file))
        return error;
    if (const std::error_code error = compare_contents(copy_file.fd.get(), kept_file.fd.get(), cancel))
        return error;
    fs::path link;
    if (const std::error_code error = make_hidden_link(kept, copy, link))
        return error;
    return place_link(link, copy, copy_file, kept_file);
}

std::error_code copy_out_of_link(const fs::path& path, const fs::path& kept) noexcept
{
    struct stat seen
    {
    }, kept_seen{};
    if (::lstat(path.c_str(), &seen) != 0 || ::lstat(kept.c_str(), &kept_seen) != 0 || !S_ISREG(seen.st_mode) ||
        !same_file(seen, kept_seen))
        return LinkError::NOT_LINKED;
    OpenedFile file;
    if (const std::error_code error = open_seen(path, seen, file))
        return error == LinkError::CHANGED ? make_error_code(LinkError::NOT_LINKED) : error;
    try {
        PartialFolder folder(folder_of(path));
        if (folder.error())
            return error_from(folder.error());
        PartialFile partial; // removed again when it goes, unless placed
        if (const int error = folder.create_file(path.filename().native(), partial))
            return error_from(error);
        if (const int error = copy_regular_file(file.fd.get(), file.info, partial.file()))
            return error_from(error);
        struct stat now
        {
        };
        if (::lstat(path.c_str(), &now) != 0 || !unwritten(file.info, now) || ::fstat(file.fd.get(), &now) != 0 ||
            !unwritten(file.info, now))
            return LinkError::CHANGED;
        // Replacing on purpose: the path is a second name of a file whose bytes were just copied.
        if (::rename(partial.path().c_str(), path.c_str()) != 0)
            return error_from(errno);
        partial.placed();
        folder.sync();
        return {};
    } catch (...) {
        return error_from(ENOMEM);
    }
}

} // namespace brisolt
