#include "engine/platform/file_reader.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

#include "engine/platform/posix/regular_file.h"
#include "engine/platform/posix/unique_fd.h"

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
    // A look before the open: a reader is made for any path a user names, and a device
    // is never opened at all.
    std::error_code error = refuse_unless_regular(path.c_str());
    UniqueFd& file = held_fd(_file);
    if (!error)
        file = open_regular_file(path.c_str(), error);
    if (error)
        throw fs::filesystem_error("cannot open file", path, error);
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
