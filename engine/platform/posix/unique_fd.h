#pragma once

#include <cerrno>
#include <new>
#include <unistd.h>
#include <utility>

#include "engine/platform/open_file.h"

namespace brisolt {

/// Owns one POSIX file descriptor and closes it exactly once: when it goes, when another
/// descriptor takes its place, or when close() is called. Moving hands the descriptor
/// over; a moved-from owner holds none and closes nothing. A negative value (a failed
/// open, AT_FDCWD) is held but never closed. For the platform sources only.
class UniqueFd
{
public:
    UniqueFd() noexcept = default;
    explicit UniqueFd(int fd) noexcept : _fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : _fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const noexcept { return _fd; }
    bool valid() const noexcept { return _fd >= 0; }

    /// Gives the descriptor up without closing it; the caller owns it from now on.
    int release() noexcept { return std::exchange(_fd, -1); }

    /// Closes the held descriptor, ignoring the result (use close() where data was
    /// written), and holds `fd` instead.
    void reset(int fd = -1) noexcept
    {
        if (_fd >= 0)
            ::close(_fd);
        _fd = fd;
    }

    /// Closes now and reports the result: 0, or the error number. close() is where some
    /// file systems report a failed write-back, so a writer checks it. Without a
    /// descriptor the result is the system's EBADF.
    int close() noexcept
    {
        const int result = ::close(_fd);
        _fd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int _fd = -1;
};

/// Reaches the owner that an OpenFile keeps inside it (see open_file.cpp).
struct OpenFileAccess
{
    static UniqueFd& fd(OpenFile& file) noexcept { return *std::launder(reinterpret_cast<UniqueFd*>(file._room)); }
    static const UniqueFd& fd(const OpenFile& file) noexcept
    {
        return *std::launder(reinterpret_cast<const UniqueFd*>(file._room));
    }
};

/// The descriptor owner inside `file`.
inline UniqueFd& held_fd(OpenFile& file) noexcept
{
    return OpenFileAccess::fd(file);
}

inline const UniqueFd& held_fd(const OpenFile& file) noexcept
{
    return OpenFileAccess::fd(file);
}

} // namespace brisolt
