/*
 * Reads a file forward from a byte offset, reporting system errors as filesystem_error.
 * Construction either leaves the descriptor placed at the offset or throws, and each read()
 * continues where the last stopped.
 */
#include "engine/file_range_reader.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

[[noreturn]] void throw_error(const char* what, const fs::path& path, int error)
{
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

} // namespace

FileRangeReader::FileRangeReader(const fs::path& path, std::uint64_t offset) : _path(path)
{
    _fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (_fd < 0)
        throw_error("cannot open file", path, errno);
    struct stat info {};
    int error = 0;
    if (::fstat(_fd, &info) == 0 && S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (offset > 0 && ::lseek(_fd, static_cast<off_t>(offset), SEEK_SET) < 0)
        error = errno;
    // A throwing constructor never reaches the destructor, so the descriptor is closed here.
    if (error != 0) {
        ::close(_fd);
        _fd = -1;
        throw_error("cannot read file", path, error);
    }
    ::posix_fadvise(_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

FileRangeReader::~FileRangeReader()
{
    if (_fd >= 0)
        ::close(_fd);
}

std::size_t FileRangeReader::read(void* buffer, std::size_t size)
{
    std::size_t got = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    // One ::read may deliver less than asked: for size 100, 60 and then 40 bytes fill the buffer.
    // A result below size therefore means the end of the file.
    while (got < size) {
        const ssize_t n = ::read(_fd, bytes + got, size - got);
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
