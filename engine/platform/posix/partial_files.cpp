#include "engine/platform/posix/partial_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine/platform/no_replace_rename.h"

#include <sys/file.h>
#include <sys/random.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

constexpr std::size_t MAX_NAME_BYTES = 255;
constexpr std::size_t RANDOM_DIGITS = 16;
constexpr std::string_view PARTIAL_TAIL = ".partial-";
constexpr std::size_t REMEMBERED_FOLDERS = 64;
// A long run of moves into one folder reads it again this often, not for every file.
constexpr std::chrono::seconds SWEEP_INTERVAL{2};

std::error_code error_from(int error) noexcept
{
    return {error, std::generic_category()};
}

std::string random_hex()
{
    static std::atomic<std::uint64_t> fallback{0};
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random))
        random = (static_cast<std::uint64_t>(::getpid()) << 32) ^ (fallback.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    for (int shift = 60; shift >= 0; shift -= 4)
        text += DIGITS[(random >> shift) & 0xF];
    return text;
}

/// A destination folder this process swept, and when; only sweeps that left no temporary
/// behind are remembered.
struct SweptFolder
{
    dev_t device = 0;
    ino_t inode = 0;
    std::chrono::steady_clock::time_point at;
};

struct SweptFolders
{
    std::mutex mutex;
    std::vector<SweptFolder> folders; // at most REMEMBERED_FOLDERS
};

SweptFolders& swept_folders()
{
    static SweptFolders folders;
    return folders;
}

/// Whether this process swept `folder` (its fstat) clean less than SWEEP_INTERVAL ago.
bool swept_lately(const struct stat& folder) noexcept
{
    SweptFolders& swept = swept_folders();
    const std::lock_guard lock(swept.mutex);
    const auto now = std::chrono::steady_clock::now();
    for (const SweptFolder& known : swept.folders) {
        if (known.device == folder.st_dev && known.inode == folder.st_ino)
            return now - known.at < SWEEP_INTERVAL;
    }
    return false;
}

/// Records a sweep of `folder`: `clean` when it left no temporary there.
void remember_sweep(const struct stat& folder, bool clean) noexcept
{
    SweptFolders& swept = swept_folders();
    const std::lock_guard lock(swept.mutex);
    auto& folders = swept.folders;
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                                 [&](const SweptFolder& known) {
                                     return known.device == folder.st_dev && known.inode == folder.st_ino;
                                 }),
                  folders.end());
    if (!clean)
        return;
    if (folders.size() >= REMEMBERED_FOLDERS)
        folders.erase(folders.begin());
    try {
        folders.push_back({folder.st_dev, folder.st_ino, std::chrono::steady_clock::now()});
    } catch (...) {
        // Forgotten: the next move into the folder only sweeps it once more.
    }
}

int flock_waiting(int fd, int operation) noexcept
{
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

/// Removes the entry `name` of `folder` when it is a leftover of a killed move: a file
/// temporary whose lock can be taken, or a link temporary (links are made and placed
/// under the folder's lock, which the caller holds exclusively). Whether it is gone.
bool remove_if_left_over(int folder, const char* name) noexcept
{
    struct stat entry
    {
    };
    if (::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (S_ISLNK(entry.st_mode))
        return ::unlinkat(folder, name, 0) == 0;
    if (!S_ISREG(entry.st_mode))
        return false;
    // Read and write where allowed: over NFS an exclusive lock needs a descriptor open for writing.
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    UniqueFd file(::openat(folder, name, O_RDWR | flags));
    if (!file.valid())
        file.reset(::openat(folder, name, O_RDONLY | flags));
    struct stat opened
    {
    };
    if (!file.valid() || ::fstat(file.get(), &opened) != 0 || opened.st_dev != entry.st_dev ||
        opened.st_ino != entry.st_ino)
        return false;
    return ::flock(file.get(), LOCK_EX | LOCK_NB) == 0 && ::unlinkat(folder, name, 0) == 0;
}

/// Removes the leftovers of killed moves from `folder`; the caller holds its lock
/// exclusively. Whether no temporary is left there (none being written either).
bool remove_leftovers(int folder) noexcept
{
    // A second descriptor to list with: the folder's own one stays for the *at() calls.
    const int listing = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (listing < 0)
        return false;
    DIR* entries = ::fdopendir(listing);
    if (entries == nullptr) {
        ::close(listing);
        return false;
    }
    ::rewinddir(entries); // the duplicate shares its reading position with the folder's descriptor
    bool clean = true;
    // readdir is safe on a stream no other thread reads.
    while (const dirent* entry = ::readdir(entries)) { // NOLINT(concurrency-mt-unsafe)
        if (is_partial_name(entry->d_name) && !remove_if_left_over(folder, entry->d_name))
            clean = false;
    }
    ::closedir(entries);
    return clean;
}

} // namespace

std::string hidden_name(const std::string& name, std::string_view tag)
{
    std::string tail = ".";
    tail.append(tag);
    tail += '-';
    tail += random_hex();
    return "." + name.substr(0, MAX_NAME_BYTES - 1 - tail.size()) + tail;
}

bool is_partial_name(std::string_view name) noexcept
{
    const std::size_t tail = PARTIAL_TAIL.size() + RANDOM_DIGITS;
    if (name.size() < 2 + tail || name.front() != '.')
        return false;
    const std::string_view end = name.substr(name.size() - tail);
    if (end.substr(0, PARTIAL_TAIL.size()) != PARTIAL_TAIL)
        return false;
    const std::string_view digits = end.substr(PARTIAL_TAIL.size());
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

PartialFile::~PartialFile()
{
    // Removed while the lock is still held, so no remover ever takes it for a leftover.
    if (!_placed && !_path.empty())
        ::unlink(_path.c_str());
}

/// The folder's advisory lock, held from a PartialFolder's _lock_for_partial until it goes.
class PartialFolder::Lock
{
public:
    explicit Lock(int fd) noexcept : _fd(fd) {}
    Lock(Lock&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}
    Lock& operator=(Lock&&) = delete;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock()
    {
        if (_fd >= 0)
            ::flock(_fd, LOCK_UN);
    }

private:
    int _fd; // the folder's descriptor, owned by the PartialFolder; -1: nothing held
};

PartialFolder::PartialFolder(fs::path folder) noexcept : _path(std::move(folder))
{
    _fd.reset(::open(_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!_fd.valid())
        _error = errno;
}

PartialFolder::Lock PartialFolder::_lock_for_partial() noexcept
{
    struct stat folder
    {
    };
    if (::fstat(_fd.get(), &folder) == 0 && !swept_lately(folder) && flock_waiting(_fd.get(), LOCK_EX) == 0) {
        remember_sweep(folder, remove_leftovers(_fd.get()));
        return Lock(_fd.get());
    }
    // Where the folder cannot be locked nothing is removed: a free lock proves nothing there.
    return Lock(flock_waiting(_fd.get(), LOCK_SH) == 0 ? _fd.get() : -1);
}

int PartialFolder::create_file(const std::string& name, PartialFile& partial) noexcept
{
    try {
        const Lock lock = _lock_for_partial();
        for (int attempt = 0; attempt < 8; ++attempt) {
            const std::string temporary = hidden_name(name, "partial");
            UniqueFd file(::openat(_fd.get(), temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            if (!file.valid()) {
                if (errno == EEXIST)
                    continue;
                return errno;
            }
            partial._path = _path / temporary;
            partial._file = std::move(file);
            partial._lock.reset(::fcntl(partial._file.get(), F_DUPFD_CLOEXEC, 0));
            if (!partial._lock.valid())
                return errno;
            // Where flock is not supported the temporary stays unlocked, and no remover can
            // lock it either: it is never taken for a leftover.
            ::flock(partial._lock.get(), LOCK_EX | LOCK_NB);
            return 0;
        }
        return EEXIST;
    } catch (...) {
        return ENOMEM;
    }
}

std::error_code PartialFolder::place_link(const std::string& target, const struct stat& source, const fs::path& to,
                                          struct stat& copy) noexcept
{
    try {
        const Lock lock = _lock_for_partial();
        std::string temporary;
        for (int attempt = 0;; ++attempt) {
            temporary = hidden_name(to.filename().native(), "partial");
            if (::symlinkat(target.c_str(), _fd.get(), temporary.c_str()) == 0)
                break;
            if (errno != EEXIST || attempt == 7)
                return error_from(errno);
        }
        // Owner and times as mv keeps them, where the system allows.
        [[maybe_unused]] const int owner_kept =
            ::fchownat(_fd.get(), temporary.c_str(), source.st_uid, source.st_gid, AT_SYMLINK_NOFOLLOW);
        const struct timespec times[2] = {source.st_atim, source.st_mtim};
        [[maybe_unused]] const int times_kept = ::utimensat(_fd.get(), temporary.c_str(), times, AT_SYMLINK_NOFOLLOW);
        std::error_code error;
        if (::fstatat(_fd.get(), temporary.c_str(), &copy, AT_SYMLINK_NOFOLLOW) != 0)
            error = error_from(errno);
        else
            error = rename_no_replace(_path / temporary, to);
        if (error)
            ::unlinkat(_fd.get(), temporary.c_str(), 0);
        return error;
    } catch (...) {
        return error_from(ENOMEM);
    }
}

int PartialFolder::sync() noexcept
{
    // Some file systems cannot sync a folder and say so with EINVAL.
    if (::fsync(_fd.get()) != 0 && errno != EINVAL && errno != EROFS)
        return errno;
    return 0;
}

} // namespace brisolt
