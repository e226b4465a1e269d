#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

namespace brisolt::test {

/// Special files made in a test's own folder (never the system's own devices), for tests
/// that check that nothing waits on them or reads them without end. Each returns an empty
/// text when the file was made, otherwise why not (for GTEST_SKIP or a failure message).

/// A named pipe with no writer: a blocking open for reading would never return.
inline std::string make_named_pipe(const std::filesystem::path& path)
{
    return ::mkfifo(path.c_str(), 0666) == 0 ? std::string() : std::string("mkfifo: ") + std::strerror(errno);
}

/// A character device node that reads as endless zeros (major 1, minor 5): a read to
/// the end would never end. Needs the right to make device nodes (CAP_MKNOD), and a file
/// system that honours them (not mounted nodev), so that opening it reaches the device.
inline std::string make_zero_device(const std::filesystem::path& path)
{
    struct statvfs volume
    {
    };
    if (::statvfs(path.parent_path().c_str(), &volume) == 0 && (volume.f_flag & ST_NODEV) != 0)
        return "the temporary folder's file system ignores device nodes (nodev)";
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0)
        return std::string("making a device node is not permitted here: ") + std::strerror(errno);
    return {};
}

/// A Unix socket's file, left behind by a socket bound to it and closed again.
inline std::string make_socket_file(const std::filesystem::path& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof address.sun_path)
        return "the socket's path is too long";
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return std::string("socket: ") + std::strerror(errno);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = errno;
    ::close(fd);
    return bound == 0 ? std::string() : std::string("bind: ") + std::strerror(error);
}

/// One kind of special file and the refusal expected of a reader given it.
struct SpecialFileCase
{
    const char* name;
    std::string (*make)(const std::filesystem::path& path);
    const char* refusal; ///< the error's message
    bool optional;       ///< skipped (not failed) when it cannot be made here
};

inline const SpecialFileCase SPECIAL_FILE_CASES[] = {
    {"named_pipe", make_named_pipe, "Not a regular file: a named pipe (FIFO)", false},
    {"zero_device", make_zero_device, "Not a regular file: a device", true},
    {"socket", make_socket_file, "Not a regular file: a socket", false},
};

/// A test over SPECIAL_FILE_CASES: `special()` is the case's file, made in the tree, and
/// `link()` a symbolic link to it. A kind that cannot be made here skips the test when it
/// is optional and fails it otherwise.
class SpecialFileTest : public TempTree, public ::testing::WithParamInterface<SpecialFileCase>
{
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        const SpecialFileCase& kind = GetParam();
        if (const std::string reason = kind.make(special()); !reason.empty()) {
            if (kind.optional)
                GTEST_SKIP() << reason;
            FAIL() << reason;
        }
        make_symlink("link", "special");
    }

    std::filesystem::path special() const { return path("special"); }
    std::filesystem::path link() const { return path("link"); }
};

} // namespace brisolt::test
