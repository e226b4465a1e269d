#include "engine/platform/file_range_reader.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

#include "engine/platform/posix/regular_file.h"
#include "engine/platform/posix/unique_fd.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

[[noreturn]] void throw_error(const char* what, const fs::path::string_type& path, int error)
{
    throw fs::filesystem_error(what, fs::path(path), std::error_code(error, std::generic_category()));
}

} // namespace

FileRangeReader::FileRangeReader(const fs::path::string_type& path, std::uint64_t offset) : _path(path)
{
    // The walk that found the file saw a regular file, so there is no look before the
    // open; the descriptor is still checked, for what may have been put in its place since.
    std::error_code error;
    UniqueFd& file = held_fd(_file);
    file = open_regular_file(path.c_str(), error);
    if (error)
        throw fs::filesystem_error("cannot open file", fs::path(path), error);
    // No read-ahead advice: for the many small files of a scan each extra system call
    // costs as much as the read, and the kernel spots sequential reading itself.
    if (offset > 0 && ::lseek(file.get(), static_cast<off_t>(offset), SEEK_SET) < 0)
        throw_error("cannot read file", path, errno); // closed as the constructor unwinds
}

std::size_t FileRangeReader::read(void* buffer, std::size_t size)
{
    std::size_t got = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (got < size) {
        const ssize_t n = ::read(held_fd(_file).get(), bytes + got, size - got);
        if (n == 0)
            break;
        if (n > 0)
            got += static_cast<std::size_t>(n);
        else if (errno != EINTR)
            throw_error("cannot read file", _path, errno);
    }
    return got;
}

} // namespace brisolt
