#include "engine/platform/posix/file_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include <sys/sendfile.h>
#include <sys/xattr.h>

namespace brisolt {
namespace {

constexpr off_t COPY_CHUNK = off_t{1} << 26; // per system call; the kernel may do less
constexpr std::size_t BUFFER_SIZE = std::size_t{1} << 17;
constexpr const char* ACCESS_ACL = "system.posix_acl_access";
constexpr const char* DEFAULT_ACL = "system.posix_acl_default";

/// The ways of copying still worth trying: one refused is not asked again for this file.
struct CopyMethods
{
    bool range = true;    // copy_file_range: refused between file systems on recent kernels
    bool sendfile = true; // sendfile: refused by a few file systems
};

bool copy_method_refused(int error) noexcept
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP ||
           error == EBADF || error == EPERM;
}

/// Copies up to `length` bytes from `from` in `in` to `to` in `out` with pread/pwrite;
/// the count copied (0 at the end of `in`) or -1 with errno.
ssize_t copy_by_buffer(int in, int out, off_t from, off_t to, off_t length) noexcept
{
    static thread_local char buffer[BUFFER_SIZE];
    const ssize_t got = ::pread(in, buffer, static_cast<std::size_t>(std::min<off_t>(length, BUFFER_SIZE)), from);
    for (ssize_t done = 0; done < got;) {
        const ssize_t put = ::pwrite(out, buffer + done, static_cast<std::size_t>(got - done), to + done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += put;
    }
    return got;
}

/// Copies the `length` bytes at `offset` of `in` to the same offset of `out`, with the
/// first method that works; stops early where `in` ends sooner (it was cut short: the
/// move sees that in its times). 0 or the system's error.
int copy_range(int in, int out, off_t offset, off_t length, CopyMethods& methods) noexcept
{
    off_t from = offset;
    off_t to = offset;
    const off_t end = offset + length;
    while (from < end) {
        const off_t want = std::min(end - from, COPY_CHUNK);
        ssize_t got;
        if (methods.range) {
            got = ::copy_file_range(in, &from, out, &to, static_cast<std::size_t>(want), 0); // moves both offsets
        } else if (methods.sendfile) {
            if (::lseek(out, to, SEEK_SET) < 0) // sendfile writes at the file position of `out`
                return errno;
            got = ::sendfile(out, in, &from, static_cast<std::size_t>(want)); // moves `from`
            to += std::max<ssize_t>(got, 0);
        } else {
            got = copy_by_buffer(in, out, from, to, want);
            from += std::max<ssize_t>(got, 0);
            to += std::max<ssize_t>(got, 0);
        }
        if (got == 0)
            return 0;
        if (got > 0)
            continue;
        const int error = errno;
        if (error == EINTR)
            continue;
        if (!copy_method_refused(error) || (!methods.range && !methods.sendfile))
            return error;
        (methods.range ? methods.range : methods.sendfile) = false;
    }
    return 0;
}

bool seek_data_refused(int error) noexcept
{
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

/// Copies the first `size` bytes of `in` into `out`, only its data: the holes between
/// are left unwritten, and the length set at the end makes a hole of the tail.
int copy_contents(int in, int out, off_t size) noexcept
{
    CopyMethods methods;
    off_t offset = 0;
    while (offset < size) {
        const off_t data = ::lseek(in, offset, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) // nothing but a hole from here on
                break;
            if (offset == 0 && seek_data_refused(errno)) // the file system cannot tell holes
                return copy_range(in, out, 0, size, methods);
            return errno;
        }
        if (data >= size)
            break;
        const off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            return errno;
        const off_t end = std::min(hole, size);
        if (const int error = copy_range(in, out, data, end - data, methods))
            return error;
        offset = end;
    }
    return ::ftruncate(out, size) == 0 ? 0 : errno;
}

/// Whether a move keeps the extended attribute `name`: user attributes and POSIX ACLs.
/// Security labels and trusted attributes belong to the system of the destination.
bool kept_attribute(std::string_view name) noexcept
{
    return name.rfind("user.", 0) == 0 || name == ACCESS_ACL || name == DEFAULT_ACL;
}

/// Whether setting an attribute failed because the destination refuses it or cannot
/// hold it (no support, a namespace it does not allow, a value too large for it).
bool refused_by_destination(int error) noexcept
{
    return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM || error == EACCES || error == E2BIG ||
           error == ERANGE || error == EINVAL || error == ENOSPC || error == EDQUOT;
}

/// Whether reading attributes failed because there are none to read (none supported, one
/// removed meanwhile, a namespace the mover may not read).
bool nothing_to_read(int error) noexcept
{
    return error == ENOTSUP || error == EOPNOTSUPP || error == ENODATA || error == EPERM || error == EACCES;
}

/// The names of the extended attributes of `in`, each ending with a NUL; 0 or the error.
int list_attributes(int in, std::vector<char>& names)
{
    for (;;) {
        const ssize_t size = ::flistxattr(in, nullptr, 0);
        if (size < 0)
            return nothing_to_read(errno) ? 0 : errno;
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : ::flistxattr(in, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            return 0;
        }
        if (errno != ERANGE) // ERANGE: the list grew meanwhile
            return nothing_to_read(errno) ? 0 : errno;
    }
}

/// The value of the attribute `name` of `in`; ENODATA when there is none.
int read_attribute(int in, const char* name, std::vector<char>& value)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(in, name, nullptr, 0);
        if (size < 0)
            return errno;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : ::fgetxattr(in, name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return 0;
        }
        if (errno != ERANGE)
            return errno;
    }
}

/// Copies the kept extended attributes of `in` to `out`. A source without an access ACL
/// leaves the copy without one too: the copy may have inherited one from its folder's
/// default ACL, which the source never had. 0 or the system's error.
int copy_attributes(int in, int out) noexcept
{
    try {
        std::vector<char> names;
        if (const int error = list_attributes(in, names))
            return error;
        std::vector<char> value;
        bool access_acl = false;
        for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
            const char* name = names.data() + at;
            if (!kept_attribute(name))
                continue;
            if (const int error = read_attribute(in, name, value)) {
                if (nothing_to_read(error))
                    continue;
                return error;
            }
            if (::fsetxattr(out, name, value.data(), value.size(), 0) != 0 && !refused_by_destination(errno))
                return errno;
            access_acl = access_acl || std::strcmp(name, ACCESS_ACL) == 0;
        }
        if (!access_acl)
            ::fremovexattr(out, ACCESS_ACL); // none there, or none supported: nothing to do
        return 0;
    } catch (...) {
        return ENOMEM;
    }
}

} // namespace

int copy_regular_file(int in, const struct stat& source, UniqueFd& out) noexcept
{
    if (const int error = copy_contents(in, out.get(), source.st_size))
        return error;
    // Ownership is best effort: only a privileged mover may keep it; otherwise the copy
    // belongs to the mover. It goes first: a change of owner clears other metadata.
    [[maybe_unused]] const int owner_kept = ::fchown(out.get(), source.st_uid, source.st_gid);
    if (const int error = copy_attributes(in, out.get()))
        return error;
    // After the ACL, which sets the permission bits too. File systems without permission
    // bits (exFAT, FAT) refuse or ignore them.
    if (::fchmod(out.get(), source.st_mode & 07777) != 0 && errno != EPERM && errno != EOPNOTSUPP)
        return errno;
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    if (::futimens(out.get(), times) != 0)
        return errno;
    if (::fsync(out.get()) != 0 && errno != EINVAL)
        return errno;
    return out.close();
}

} // namespace brisolt
