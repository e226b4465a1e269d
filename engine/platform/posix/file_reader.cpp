#include "engine/platform/file_reader.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

#include "engine/platform/posix/long_path.h"
#include "engine/platform/posix/unique_fd.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

[[noreturn]] void throw_error(const char* what, const fs::path& path, int error)
{
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

} // namespace

FileReader::FileReader(const fs::path& path) : _path(path)
{
    UniqueFd& file = held_fd(_file);
    file.reset(open_at_any_length(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid())
        throw_error("cannot open file", path, errno);
    struct stat info
    {
    };
    if (::fstat(file.get(), &info) == 0 && S_ISDIR(info.st_mode))
        throw_error("cannot read file", path, EISDIR); // closed as the constructor unwinds
    // The kernel doubles its read-ahead for sequential access.
    ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
}

std::size_t FileReader::read(void* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(held_fd(_file).get(), buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            throw_error("cannot read file", _path, errno);
    }
}

} // namespace brisolt
