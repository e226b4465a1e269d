#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/platform/open_file.h"

namespace brisolt {

// Crash-safe rewriting of a small file (a platform seam). Blocking, thread-agnostic;
// callers serialise writes to one file themselves.

/// Follows `path` while it names a symbolic link and returns where the chain ends (an
/// entry that need not exist). A relative link target counts from the link's folder.
/// Sets `error` (and returns `path`) for a chain longer than 40 links or an unreadable link.
std::filesystem::path resolve_symlinks(const std::filesystem::path& path, std::error_code& error);

/// Replaces the whole content of the file at `path` with `bytes`, so that the file holds
/// either its old content or the new content in full, whatever fails or crashes:
/// 1. a symbolic link is followed to its target, so the link stays a link;
/// 2. missing folders of the target are created;
/// 3. the bytes go to a new ".<name>.tmp-<random>" in the target's folder, created
///    exclusively, which gets the old file's permission bits, is flushed to disk and
///    closed with its result checked;
/// 4. the temporary is renamed over the target and the folder is flushed.
/// Returns an empty error_code on success. On failure the temporary is removed, the old
/// file is untouched, and the code is the system's error.
std::error_code write_file_atomically(const std::filesystem::path& path, std::string_view bytes) noexcept;

/// The same for content given as pieces that follow one another; they are written as
/// they are, without being joined first.
std::error_code write_file_atomically(const std::filesystem::path& path,
                                      const std::vector<std::string_view>& pieces) noexcept;

/// Appends bytes to content being written; false once writing failed (stop then).
using ContentAppender = std::function<bool(std::string_view bytes)>;
/// Makes content while it is written: hands every piece to the appender, in order, and
/// returns whether the content is whole.
using ContentFiller = std::function<bool(const ContentAppender& append)>;

/// The same for content made while it is written, never held whole: `fill` makes it. When
/// `fill` returns false the file is left as it was and the error is operation_canceled
/// (or the error of the write that failed).
std::error_code write_file_atomically(const std::filesystem::path& path, const ContentFiller& fill) noexcept;

/// Removes what interrupted writes of `path` left behind: the regular files named as
/// write_file_atomically names its temporaries for `path` (".<name>.tmp-" and 16 lowercase
/// hexadecimal digits) in the folder of the file that a link leads to. Nothing else is
/// touched. Safe only while no write of `path` can be under way, as under a FileLock that
/// every writer takes. Returns how many were removed.
std::size_t remove_atomic_temporaries(const std::filesystem::path& path) noexcept;

// Reading a small file that other programs may have put in place, and taking turns with
// other processes that rewrite it.

/// Tells one version of a file from another: a rewrite through write_file_atomically
/// makes a new file, and a write in place changes the size or the time.
struct FileStamp
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;

    bool operator==(const FileStamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size && modified_ns == other.modified_ns;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

/// The stamp of the regular file that `path` leads to; nullopt when there is none.
std::optional<FileStamp> regular_file_stamp(const std::filesystem::path& path) noexcept;

/// What read_regular_file found.
enum class SmallFileStatus
{
    read,        ///< a regular file, read whole
    missing,     ///< nothing there (a broken link included), or a folder of the path is a file
    not_regular, ///< a folder, a FIFO, a device, a socket, or a link to one
    too_large,   ///< a regular file larger than the cap
    failed,      ///< there but unreadable (no permission, a link loop, a read error, no memory)
};

struct SmallFile
{
    SmallFileStatus status = SmallFileStatus::missing;
    std::string bytes;     ///< the content, when read
    FileStamp stamp;       ///< the file read, when read or too large
    std::error_code error; ///< the system's error, when failed
};

/// Reads the file that `path` leads to (links followed) whole, but only a regular file of
/// at most `max_bytes`: anything else is not even opened when a look at it tells, and is
/// opened without blocking and left unread when it was swapped in meanwhile, so a FIFO
/// never blocks and a device never feeds an endless stream. Reading stops at the size the
/// file had when it was opened. Any thread.
SmallFile read_regular_file(const std::filesystem::path& path, std::uint64_t max_bytes) noexcept;

/// An exclusive advisory lock (flock) on a lock file, held while the object lives: the
/// processes that lock the same file take turns. The lock file is created when missing and
/// stays. A process that dies releases its lock. Blocking; one object serves one thread.
class FileLock
{
public:
    /// Waits up to `patience` for the lock.
    FileLock(const std::filesystem::path& lock_file, std::chrono::milliseconds patience) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    /// Whether the lock is held. It is not when the lock file cannot be opened or its file
    /// system does not lock (then nobody can take turns there), or when the wait ran out.
    bool held() const noexcept { return _held; }
    /// Whether another process kept the lock longer than the patience given.
    bool timed_out() const noexcept { return _timed_out; }

private:
    OpenFile _file; ///< the open lock file, when it could be opened
    bool _held = false;
    bool _timed_out = false;
};

} // namespace brisolt
