#include "engine/platform/posix/regular_file.h"

#include <cerrno>
#include <fcntl.h>

#include "engine/core/not_regular_file.h"
#include "engine/platform/posix/long_path.h"

#include <sys/stat.h>

namespace brisolt {
namespace {

std::error_code system_error(int error) noexcept
{
    return {error, std::generic_category()};
}

} // namespace

std::error_code refusal_for_type(unsigned mode) noexcept
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return system_error(EISDIR);
    if (S_ISFIFO(mode))
        return NotRegularFile::NAMED_PIPE;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return NotRegularFile::DEVICE;
    if (S_ISSOCK(mode))
        return NotRegularFile::SOCKET;
    return NotRegularFile::OTHER;
}

std::error_code refuse_unless_regular(const char* path) noexcept
{
    struct stat info
    {
    };
    if (call_at_any_length(AT_FDCWD, path,
                           [&info](int at, const char* name) { return ::fstatat(at, name, &info, 0); }) != 0)
        return system_error(errno);
    return refusal_for_type(info.st_mode);
}

UniqueFd open_regular_file(const char* path, std::error_code& error) noexcept
{
    UniqueFd file(open_at_any_length(AT_FDCWD, path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid()) {
        // A socket cannot be opened at all (ENXIO): say what it is instead.
        const int opening = errno;
        error = opening == ENXIO ? refuse_unless_regular(path) : std::error_code();
        if (!error)
            error = system_error(opening);
        return file;
    }
    struct stat info
    {
    };
    if (::fstat(file.get(), &info) != 0)
        error = system_error(errno);
    else
        error = refusal_for_type(info.st_mode);
    // Only the status flags change here, and O_NONBLOCK is the only one the open set: 0
    // clears it without asking for the flags first.
    if (!error && ::fcntl(file.get(), F_SETFL, 0) != 0)
        error = system_error(errno);
    if (error)
        file.reset();
    return file;
}

} // namespace brisolt
