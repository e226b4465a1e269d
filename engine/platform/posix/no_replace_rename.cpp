#include "engine/platform/no_replace_rename.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "engine/platform/posix/unique_fd.h"

#include <sys/stat.h>

namespace brisolt {
namespace {

std::error_code error_from(int error) noexcept
{
    return {error, std::generic_category()};
}

bool flag_refused(int error) noexcept
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

bool links_refused(int error) noexcept
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK || error == ENOSYS;
}

/// Last resort for file systems without the flag and without hard links: claim the
/// name with an exclusive create, then rename over the placeholder we own.
std::error_code rename_over_placeholder(const char* from, const char* to, bool is_dir) noexcept
{
    if (is_dir) {
        if (::mkdir(to, 0700) != 0)
            return error_from(errno);
    } else {
        // Only the name is claimed: the placeholder is closed again before the rename.
        const UniqueFd placeholder(::open(to, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
        if (!placeholder.valid())
            return error_from(errno);
    }
    if (::rename(from, to) != 0) {
        const int error = errno;
        is_dir ? ::rmdir(to) : ::unlink(to);
        return error_from(error);
    }
    return {};
}

/// For file systems that refuse RENAME_NOREPLACE: a hard link cannot replace anything.
std::error_code rename_by_link(const char* from, const char* to) noexcept
{
    struct stat info
    {
    };
    if (::lstat(from, &info) != 0)
        return error_from(errno);
    const bool is_dir = S_ISDIR(info.st_mode);
    if (!is_dir) {
        if (::linkat(AT_FDCWD, from, AT_FDCWD, to, 0) == 0) {
            if (::unlink(from) == 0)
                return {};
            const int error = errno;
            ::unlink(to); // keep exactly the original name
            return error_from(error);
        }
        if (!links_refused(errno))
            return error_from(errno);
    }
    return rename_over_placeholder(from, to, is_dir);
}

} // namespace

std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) noexcept
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (!flag_refused(errno))
        return error_from(errno);
    return rename_by_link(from.c_str(), to.c_str());
}

} // namespace brisolt
